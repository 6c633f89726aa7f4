// For a test program that paints whole windows or dialogs under ThreadSanitizer. Include in
// exactly one translation unit of the program, and not in the tests of the control's threads.
#pragma once

#if defined(__SANITIZE_THREAD__)
// Painting whole windows, Qt splits large image operations over its own thread pool and
// synchronises it with futexes the thread checker cannot see, since Qt is not built for it. Its
// reports are Qt's alone: the checker looks only at calls made from our own (instrumented) code
// here. The control's threading is checked without this in the control's own tests.
extern "C" __attribute__((visibility("default"))) const char *__tsan_default_options() {
    return "ignore_noninstrumented_modules=1";
}
extern "C" __attribute__((visibility("default"))) const char *__tsan_default_suppressions() {
    return "race:libQt6Gui.so.6\n"
           "race:libQt6Core.so.6\n"
           "race:QThreadPoolPrivate::enqueueTask\n"
           "race:QRunnable::create\n";
}
#endif
