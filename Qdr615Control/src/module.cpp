// The control module's exports (registration, class objects, unloading)
// belong here; until they arrive the module carries the control's code only.
