// What Qt does for the scope screen: the words on it, and the menu, file
// dialog, failure box, clipboard and file writes of its commands.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "gdi/surface.h"
#include "qdr615screen/ScopeScreen.h"
#include "qdr615screen/ScreenShell.h"
#include "ScreenToolkit.h"

class ControlScreenShell : public qdr615screen::ScreenShell {
public:
    // Menus and dialogs belong to `parent`, the control's window.
    explicit ControlScreenShell(QWidget *parent) : parent_(parent) {}

    int RunMenu(const std::vector<MenuItem> &items, gdi::Point where) override;
    std::string ChooseFile(const FileChoice &choice) override;
    void ReportFailure(const std::string &text) override;
    std::string CopyPicture(const qdr615screen::ScreenPicture &picture) override;
    std::string WriteFile(const std::string &path, const std::string &bytes) override;
    std::string WritePng(const std::string &path,
                         const qdr615screen::ScreenPicture &picture) override;

    // The picture as an image of its own pixels, its settings as the image's texts.
    static QImage Image(const qdr615screen::ScreenPicture &picture);

protected:
    QWidget *Parent() const { return parent_; }

private:
    QPointer<QWidget> parent_;
};
