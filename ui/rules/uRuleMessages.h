#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

// How the rule windows put errors and questions in front of the user. The program shows modal
// boxes; tests install an answerer that records the texts and returns planned replies.
class IRuleMessages
{
public:
    virtual ~IRuleMessages() = default;
    virtual void Error(QWidget *Parent, const QString &Text) = 0;
    virtual void Information(QWidget *Parent, const QString &Text) = 0;
    // Yes (true) or No.
    virtual bool Ask(QWidget *Parent, const QString &Text) = 0;
};

IRuleMessages &RuleMessages();
// An empty pointer puts the modal boxes back.
void SetRuleMessages(std::shared_ptr<IRuleMessages> Messages);

// Runs Save; when it fails, shows the common save error for Path with the reason the file
// system gives and answers false, so the window stays open.
bool SaveOrReport(QWidget *Parent, const QString &Path, const std::function<bool()> &Save);

// "Czy na pewno chcesz skasować?"
QString DeleteQuestion();
