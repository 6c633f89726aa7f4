// Handlers of the form's components: plain callbacks, assigned by the form that owns them.
#pragma once

#include <functional>

namespace vcl {

using TNotifyEvent = std::function<void()>;

// Calls the handler when one is assigned.
inline void Fire(const TNotifyEvent &event) {
    if (event)
        event();
}

}  // namespace vcl
