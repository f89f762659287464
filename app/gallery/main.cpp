// Writes the screenshot gallery: rotaplanner-gallery --home DEMO_DIR --out OUT_DIR.
#include "core/uArUtils.h"
#include "core/uMsgLog.h"
#include "startup/uModules.h"
#include "ui/gallery/uGallery.h"
#include "ui/startup/uAppDialogs.h"
#include "ui/uMainForm.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <cstdio>

using namespace Qt::StringLiterals;

// The form lives in an inner block, so it is closed and destroyed before the log is flushed and
// the picture count is printed.
int main(int argc, char **argv)
{
    QApplication App(argc, argv);
    QApplication::setApplicationName(u"Rotaplanner"_s);
    QCommandLineParser Parser;
    const QCommandLineOption Home(u"home"_s, u"Folder programu."_s, u"DIR"_s);
    const QCommandLineOption Out(u"out"_s, u"Folder obrazów."_s, u"DIR"_s);
    Parser.addOptions({Home, Out});
    Parser.process(App);
    // Both folders are required: with either missing, the usage line goes to stderr and the
    // program returns 2 before any folder is created.
    if (!Parser.isSet(Home) || !Parser.isSet(Out)) {
        std::fputs("rotaplanner-gallery --home DIR --out DIR\n", stderr);
        return 2;
    }
    // The home folder is set before the form and its modules are built. Made absolute, it no
    // longer depends on the working directory.
    SetAppHome(QDir(Parser.value(Home)).absolutePath());
    InstallPolishQtTexts();
    QDir().mkpath(Parser.value(Out));
    TGallery Gallery(QDir(Parser.value(Out)).absolutePath());
    {
        TMainForm Form(DefaultModuleSequence());
        Form.show();
        Form.FormActivate();
        // The areas run in this order against the one open form and share Gallery, whose Count is
        // the total printed at the end.
        for (auto *Area : {GalleryMain, GalleryClocks, GalleryLibrary, GalleryRules, GalleryAudit, GalleryReconcile})
            Area(Gallery);
        Form.close();
    }
    FlushLog();
    std::printf("%d pictures in %s\n", Gallery.Count(), qPrintable(Gallery.OutDir()));
    return 0;
}
