#pragma once

#include "TestEnv.h"

#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "ui/rules/uRuleMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <ostream>
#include <type_traits>
#include <vector>

// Readable failure messages for texts and file contents.
inline void PrintTo(const QString &Text, std::ostream *Os)
{
    *Os << '"' << Text.toStdString() << '"';
}

// Records what the rule windows would show and answers their questions as planned.
class TRecordingMessages : public IRuleMessages
{
public:
    void Error(QWidget *, const QString &Text) override { Errors << Text; }
    void Information(QWidget *, const QString &Text) override { Infos << Text; }
    bool Ask(QWidget *, const QString &Text) override
    {
        Questions << Text;
        return Answer;
    }
    QStringList Errors;
    QStringList Infos;
    QStringList Questions;
    bool Answer = true;
};

class TRuleWindowTest : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        Messages = std::make_shared<TRecordingMessages>();
        SetRuleMessages(Messages);
    }
    void TearDown() override
    {
        for (const std::function<void()> &Reset : FResets)
            Reset();
        SetRuleMessages({});
        TTestEnv::TearDown();
    }

    // The program-wide rules Global, read by Load from the program folder's file Name, which
    // is copied from the test data file Source; Global goes again when the test ends.
    template <typename T>
    void InstallRules(
        std::unique_ptr<T> &Global, const QString &Name, const QString &Source,
        const std::type_identity_t<std::function<void(T &)>> &Load = [](T &Rules) { (void)Rules.Load(); })
    {
        InstallRuleFile(Name, Source);
        Global = std::make_unique<T>();
        Load(*Global);
        FResets.push_back([&Global] { Global.reset(); });
    }

    // Runs Answer on the next modal dialog once it is up (a window's exec() opens it).
    static void WhenModal(std::function<void(QDialog *Dialog)> Answer)
    {
        QTimer::singleShot(0, [Answer = std::move(Answer)] {
            auto *Dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(Dialog, nullptr) << "no modal dialog came up";
            Answer(Dialog);
        });
    }
    // The same for a dialog of class T; any other dialog fails the test.
    template <typename T>
    static void WhenModalOf(std::function<void(T *Dialog)> Answer)
    {
        WhenModal([Answer = std::move(Answer)](QDialog *Dialog) {
            auto *Typed = qobject_cast<T *>(Dialog);
            ASSERT_NE(Typed, nullptr) << "not a " << T::staticMetaObject.className();
            Answer(Typed);
        });
    }
    static QPushButton *Ok(QWidget *Dialog) { return Dialog->findChild<QPushButton *>(QStringLiteral("btnOK")); }
    static void ClickOk(QWidget *Dialog) { QTest::mouseClick(Ok(Dialog), Qt::LeftButton); }
    static void ClickCancel(QWidget *Dialog)
    {
        QTest::mouseClick(Dialog->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    }

    // The program folder's rule file Name as the test data file Source holds it.
    void InstallRuleFile(const QString &Name, const QString &Source)
    {
        WriteFileBytes(HomeFile(Name), ReadFileBytes(TestDataPath(Source)));
    }
    void Put(const QString &Name, const QString &Text) { WriteFileBytes(HomeFile(Name), ToCp1250(Text)); }
    QString Read(const QString &Name) const { return FromCp1250(ReadFileBytes(HomeFile(Name))); }
    static QString Fixture(const QString &Name)
    {
        return FromCp1250(ReadFileBytes(TestDataPath(QStringLiteral("rules/windows/") + Name)));
    }

    std::shared_ptr<TRecordingMessages> Messages;

private:
    std::vector<std::function<void()>> FResets;
};
