// What the control keeps of its screen for copying and saving: the last
// sample frame shown, a host's frame listener, and the seams (file dialog,
// failure report, menu) that tests replace.
#pragma once

#include <QString>
#include <functional>

#include "qdr615control/sample_frame.h"
#include "qdr615control/scope_capture.h"

class QAction;
class QMenu;
class QPoint;
class QWidget;

struct KeptScreen {
    // The path chosen, or empty when the user cancelled.
    using ChooseFile = std::function<QString(QWidget *parent, const QString &caption,
                                             const QString &suggested_name, const QString &filter)>;
    using ReportFailure = std::function<void(QWidget *parent, const QString &text)>;
    // The action chosen from the menu, or null.
    using RunMenu = std::function<QAction *(QMenu &menu, const QPoint &global_pos)>;

    // Sequence 0: no sample frame has arrived yet.
    qdr615control::SampleFrame frame;
    qdr615control::ScopeCapture::FrameListener listener;
    ChooseFile choose_file;
    ReportFailure report_failure;
    RunMenu run_menu;
};
