#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <functional>

// Answers the modal dialogs a test drives the window into, the way a person would: each rule
// recognises a dialog and clicks its answer. A timer looks for the active modal dialog while
// the window's own modal loops run; nothing sleeps. Every dialog seen is recorded (title and
// text), so a test can assert on the questions asked.
class TModalAnswerer : public QObject
{
public:
    using TMatch = std::function<bool(QDialog *Dialog)>;
    using TAnswer = std::function<void(QDialog *Dialog)>;

    TModalAnswerer()
    {
        FTimer.setInterval(5);
        connect(&FTimer, &QTimer::timeout, this, &TModalAnswerer::Look);
        FTimer.start();
    }

    // Once (or, with Keep, every time) a dialog matches, Answer runs on it.
    void On(TMatch Match, TAnswer Answer, bool Keep = false)
    {
        FRules.append({std::move(Match), std::move(Answer), Keep});
    }

    // A message box whose text starts with Text: clicks the button captioned Button.
    void OnMessage(const QString &Text, const QString &Button, bool Keep = false)
    {
        On(
            [Text](QDialog *D) {
                auto *Box = qobject_cast<QMessageBox *>(D);
                return Box && Box->text().startsWith(Text);
            },
            [Button](QDialog *D) { ClickButton(D, Button); }, Keep);
    }

    // The save or open dialog: the file is chosen and the dialog accepted.
    void OnFileDialog(const QString &FileName)
    {
        On([](QDialog *D) { return qobject_cast<QFileDialog *>(D) != nullptr; },
           [FileName](QDialog *D) {
               auto *F = static_cast<QFileDialog *>(D);
               F->selectFile(FileName);
               // QFileDialog hides its accept(); through QDialog it still checks the name.
               static_cast<QDialog *>(F)->accept();
           });
    }

    static void ClickButton(QDialog *Dialog, const QString &Caption)
    {
        for (QPushButton *Button : Dialog->findChildren<QPushButton *>())
            if (Button->text().remove(u'&') == Caption) {
                Button->click();
                return;
            }
    }

    // Title and text of every dialog seen, in order ("title: text").
    QStringList Seen;
    // Dialogs no rule answered; they are rejected so the test does not hang.
    QStringList Unexpected;

private:
    struct TRule
    {
        TMatch Match;
        TAnswer Answer;
        bool Keep;
    };

    void Look()
    {
        auto *Dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!Dialog || Dialog == FLast || !Dialog->isVisible())
            return;
        FLast = Dialog;
        const auto *Box = qobject_cast<QMessageBox *>(Dialog);
        Seen << Dialog->windowTitle() + QStringLiteral(": ") + (Box ? Box->text() : Dialog->objectName());
        for (int I = 0; I < FRules.size(); ++I) {
            if (!FRules.at(I).Match(Dialog))
                continue;
            const TAnswer Answer = FRules.at(I).Answer;
            if (!FRules.at(I).Keep)
                FRules.removeAt(I);
            // The dialog may be gone when its answer returns; the next one is a new widget.
            QTimer::singleShot(0, Dialog, [this, Dialog, Answer] {
                Answer(Dialog);
                FLast = nullptr;
            });
            return;
        }
        Unexpected << Seen.last();
        QTimer::singleShot(0, Dialog, [this, Dialog] {
            Dialog->reject();
            FLast = nullptr;
        });
    }

    QTimer FTimer;
    QList<TRule> FRules;
    QDialog *FLast = nullptr;
};
