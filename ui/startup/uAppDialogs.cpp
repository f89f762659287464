#include "ui/startup/uAppDialogs.h"

#include "core/uMsgLog.h"

#include <QCoreApplication>
#include <QLocale>
#include <QLibraryInfo>
#include <QTranslator>
#include <QApplication>
#include <QMessageBox>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

void ShowBox(QWidget *Parent, QMessageBox::Icon Icon, const QString &Title, const QString &Text)
{
    QMessageBox Box(Icon, Title, Text, QMessageBox::Ok, Parent ? Parent : QApplication::activeWindow());
    Box.exec();
}

bool OnGuiThread()
{
    return qApp && QThread::currentThread() == qApp->thread();
}

} // namespace

void ShowErrorDialog(QWidget *Parent, const QString &Text)
{
    ShowBox(Parent, QMessageBox::Critical, u"Błąd"_s, Text);
}

void ShowPlainMessage(QWidget *Parent, const QString &Text)
{
    ShowBox(Parent, QMessageBox::NoIcon, QApplication::applicationName(), Text);
}

void InstallLogDialogs()
{
    // The log already keeps alerts of worker threads out of the handler; the check here only
    // protects the widgets should that ever change.
    SetAlertHandler([](const QString &Text) {
        if (OnGuiThread())
            ShowErrorDialog(nullptr, Text);
    });
    SetFlushErrorHandler([](const QString &Text) {
        if (OnGuiThread())
            ShowPlainMessage(nullptr, Text);
    });
}

namespace {

// Where Qt's own Polish differs from the program's words: Qt says "Zachowaj" where every other
// save of the program says "Zapisz".
class TProgramWords : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *Context, const char *Source, const char *Disambiguation, int N) const override
    {
        Q_UNUSED(Disambiguation)
        Q_UNUSED(N)
        const QByteArrayView Text(Source);
        const QByteArrayView Where(Context);
        if ((Where == "QFileDialog" || Where == "QPlatformTheme") && (Text == "&Save" || Text == "Save"))
            return Text.startsWith('&') ? u"&Zapisz"_s : u"Zapisz"_s;
        return {};
    }
};

} // namespace

bool InstallPolishQtTexts()
{
    // One translator for the whole process, however many times this is called (tests do).
    static QTranslator *Installed = nullptr;
    if (Installed)
        return true;
    auto *Translator = new QTranslator(QCoreApplication::instance());
    const QString Folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!Translator->load(QLocale(QLocale::Polish, QLocale::Poland), u"qtbase"_s, u"_"_s, Folder) ||
        !QCoreApplication::installTranslator(Translator)) {
        delete Translator;
        return false;
    }
    Installed = Translator;
    // Asked before Qt's own, being installed after it.
    QCoreApplication::installTranslator(new TProgramWords(QCoreApplication::instance()));
    return true;
}
