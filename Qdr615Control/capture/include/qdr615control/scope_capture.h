// What a host may ask of the scope control besides its Automation interface:
// the last sample frame it showed, each new one as it arrives, and the screen
// as a picture. Reached with query_interface on the control object; the
// interface id is our own. Called on the control's GUI thread only.
#pragma once

#include <QImage>
#include <functional>

#include "com/unknown.h"
#include "qdr615control/sample_frame.h"

namespace qdr615control {

inline constexpr com::Guid IID_ScopeCapture{
    0x2D6F1A90, 0x3C4E, 0x4B7A, {0x8E, 0x52, 0x61, 0x0B, 0x93, 0xC4, 0x5A, 0x17}};

class ScopeCapture : public com::Unknown {
public:
    static constexpr const com::Guid &iid = IID_ScopeCapture;

    // Receives a copy of every sample frame from now on, right after the
    // control has taken it (the reader waits meanwhile); an empty function
    // stops it.
    using FrameListener = std::function<void(const SampleFrame &)>;

    // The last frame shown: S_OK, or S_FALSE (and `frame` untouched) when no
    // sample frame has arrived yet.
    virtual com::HResult last_frame(SampleFrame &frame) = 0;
    virtual com::HResult set_frame_listener(FrameListener listener) = 0;
    // The screen's 512 x 256 pixels as the control draws the last frame.
    virtual com::HResult render_picture(QImage &picture) = 0;

protected:
    ~ScopeCapture() = default;
};

}  // namespace qdr615control
