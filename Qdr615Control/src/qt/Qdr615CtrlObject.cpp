/*
 * Places the scope control behind a component object. Qdr615ControlClass describes the class to
 * the ActiveX layer, the constructor gives the base ownership of the CQdr615Ctrl while keeping a
 * raw pointer to it, and the ScopeCapture calls forward to that control.
 */
#include "Qdr615CtrlObject.h"

#include "CQdr615PropPage.h"
#include "Qdr615Resources.h"
#include "Qdr615TypeLib.h"
#include "qdr615control/automation_guids.h"

using namespace qdr615::guids;

activex::ControlClassInfo Qdr615ControlClass() {
    activex::ControlClassInfo info;
    info.events_iid = DIID__DQdr615ControlEvents;
    info.type_info = Qdr615DispatchTypeInfo;
    info.property_pages = {CLSID_Qdr615PropPage};
    // Makes a page only for the control's own page class; any other id gets null.
    info.create_page = [](const com::Guid &clsid) -> com::Ref<activex::PropertyPage> {
        if (clsid != CLSID_Qdr615PropPage) {
            return nullptr;
        }
        return com::make_object<CQdr615PropPage>();
    };
    info.sheet_caption = (LoadResString(IDS_QDR615) + QStringLiteral(" Properties")).toStdString();
    return info;
}

Qdr615CtrlObject::Qdr615CtrlObject(CQdr615Ctrl *control, std::unique_ptr<CQdr615Ctrl> &&owner)
    : ControlObject(std::move(owner), control->BuildDispatchTable(), Qdr615ControlClass()),
      control_(control) {}

void *Qdr615CtrlObject::find_interface(const com::Guid &iid) {
    // Casting this to ScopeCapture yields the address of that base's subobject; every other id is
    // left to the control object.
    if (iid == qdr615control::ScopeCapture::iid) {
        return static_cast<qdr615control::ScopeCapture *>(this);
    }
    return ControlObject::find_interface(iid);
}

com::HResult Qdr615CtrlObject::last_frame(qdr615control::SampleFrame &frame) {
    // S_FALSE means LastFrame had no frame to give.
    return control_->LastFrame(frame) ? com::S_OK : com::S_FALSE;
}

com::HResult Qdr615CtrlObject::set_frame_listener(FrameListener listener) {
    control_->SetFrameListener(std::move(listener));
    return com::S_OK;
}

com::HResult Qdr615CtrlObject::render_picture(QImage &picture) {
    picture = control_->RenderPicture();
    return com::S_OK;
}
