#include "ui/clocks/uClockPrompts.h"
#include "ui/core/uDialogParts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

class TDialogPrompts : public IClockPrompts
{
public:
    bool Ask(QWidget *Parent, const QString &Text) override { return AskYesNoBox(Parent, u"Pytanie"_s, Text); }
    void Error(QWidget *Parent, const QString &Text) override { QMessageBox::critical(Parent, u"Błąd"_s, Text); }
    void Warning(QWidget *Parent, const QString &Text) override { QMessageBox::warning(Parent, u"Uwaga"_s, Text); }
    QString OpenFile(QWidget *Parent, const QString &Caption, const QString &Folder) override
    {
        return QFileDialog::getOpenFileName(Parent, Caption, Folder, u"Zegary (*.ctm)"_s);
    }
    QString SaveFile(QWidget *Parent, const QString &Caption, const QString &Proposed) override
    {
        return QFileDialog::getSaveFileName(Parent, Caption, Proposed, u"Zegary (*.ctm)"_s);
    }
    std::optional<QString> AskText(QWidget *Parent, const QString &Caption, const QString &Label,
                                   const QString &Text) override
    {
        QInputDialog Dialog(Parent);
        Dialog.setWindowTitle(Caption);
        Dialog.setLabelText(Label);
        Dialog.setTextValue(Text);
        if (auto *Edit = Dialog.findChild<QLineEdit *>())
            Edit->setMaxLength(200);
        if (Dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return Dialog.textValue();
    }
};

std::shared_ptr<IClockPrompts> &Current()
{
    static std::shared_ptr<IClockPrompts> Prompts = std::make_shared<TDialogPrompts>();
    return Prompts;
}

} // namespace

IClockPrompts &ClockPrompts()
{
    return *Current();
}

void SetClockPrompts(std::shared_ptr<IClockPrompts> Prompts)
{
    Current() = Prompts ? std::move(Prompts) : std::make_shared<TDialogPrompts>();
}
