/*
 * Provides the module's resources on Qt: string ids map to compiled-in texts, pictures load from
 * the Qt resource system, and the version fields sit in one static record that is also rendered
 * once as text.
 */
#include "Qdr615Resources.h"

#include <string>

// The pictures are compiled in as Qt resources (see CMakeLists.txt).
static void InitPictures() {
    // Registers the compiled-in resource set before each picture load, so the ":/qdr615control/"
    // paths resolve.
    Q_INIT_RESOURCE(qdr615control_pictures);
}

QString LoadResString(int id) {
    switch (id) {
        case IDS_QDR615:
            return QStringLiteral(QDR615_TEXT_CTRL_NAME);
        case IDS_QDR615_PPG:
            return QStringLiteral(QDR615_TEXT_PPG_NAME);
        case IDS_QDR615_PPG_CAPTION:
            return QStringLiteral(QDR615_TEXT_PPG_CAPTION);
        default:
            return {};
    }
}

QPixmap LoadToolboxBitmap() {
    InitPictures();
    return QPixmap(QStringLiteral(":/qdr615control/toolbox.bmp"));
}

QPixmap LoadControlIcon() {
    InitPictures();
    return QPixmap(QStringLiteral(":/qdr615control/icon.png"));
}

const Qdr615VersionInfo &Qdr615Version() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const Qdr615VersionInfo info{
        QDR615_FILE_VERSION_TEXT,
        QDR615_PRODUCT_VERSION_TEXT,
        "DLL",
        "0409 English (United States), code page 1252",
        QDR615_MODULE_FILE_NAME,
        QDR615_MODULE_FILE_NAME,
        QDR615_FILE_DESCRIPTION,
        QDR615_PRODUCT_NAME,
    };
    return info;
}

const char *Qdr615VersionText() {
    // Assembled once, on the first call; because the string is static, the returned pointer stays
    // valid for later callers, including qdr615_control_version.
    static const std::string text = [] {
        const Qdr615VersionInfo &v = Qdr615Version();
        return std::string("FileVersion: ") + v.file_version +
               "\nProductVersion: " + v.product_version + "\nFileType: " + v.file_type +
               "\nLanguage: " + v.language + "\nInternalName: " + v.internal_name +
               "\nOriginalFilename: " + v.original_file_name +
               "\nFileDescription: " + v.file_description + "\nProductName: " + v.product_name +
               "\n";
    }();
    return text.c_str();
}
