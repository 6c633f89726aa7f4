/* Identifiers and texts of the module's resources, written once for the
   Windows resource script and for the C++ code of both builds: plain
   preprocessor macros, which the resource compiler also reads. */
#ifndef QDR615_RESOURCE_TEXT_H
#define QDR615_RESOURCE_TEXT_H

/* String resources. */
#define IDS_QDR615 1             /* user type name of the control */
#define IDS_QDR615_PPG 2         /* type name of the property page */
#define IDS_QDR615_PPG_CAPTION 200
#define QDR615_TEXT_CTRL_NAME "Qdr615 Control"
#define QDR615_TEXT_PPG_NAME "Qdr615 Property Page"
#define QDR615_TEXT_PPG_CAPTION "General"

/* Picture and dialog resources. */
#define IDB_QDR615 1             /* toolbox bitmap, 16 x 15, 16 colours */
#define IDI_ABOUTDLL 1           /* the control's icon, 32 x 32 */
#define IDD_ABOUTBOX_QDR615 1
#define IDD_PROPPAGE_QDR615 200

/* Misc status of the control (131473): set client site first, activate when
   visible, inside-out, can't link inside, recompose on resize. */
#define QDR615_MISC_STATUS 0x20191

/* Dialog texts. */
#define QDR615_TEXT_ABOUT_CAPTION "About Qdr615 Control"
#define QDR615_TEXT_ABOUT_LINE1 "Qdr615 Control, Version 1.0"
#define QDR615_TEXT_ABOUT_LINE2 "Live view and settings of the two-channel scope"
#define QDR615_TEXT_PPG_BODY \
    "TODO: Place controls to manipulate properties of Qdr615 Control on this dialog."

/* Version information. */
#define QDR615_FILE_VERSION 1, 4, 2, 0
#define QDR615_FILE_VERSION_TEXT "1.4.2.0"
#define QDR615_PRODUCT_VERSION 1, 0, 0, 0
#define QDR615_PRODUCT_VERSION_TEXT "1.0.0.0"
#define QDR615_MODULE_FILE_NAME "Qdr615Control.ocx"
#define QDR615_FILE_DESCRIPTION "Qdr615 scope control module"
#define QDR615_PRODUCT_NAME "Qdr615 Control"

#endif
