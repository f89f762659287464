#pragma once

#include <QString>

#include <memory>

class QWidget;

// What every window area puts to the user, whichever area's answerer it is. The program shows
// modal boxes; a test installs an answerer that records the texts and replies as planned, so
// that no modal box has to be hunted down.
class IUserPrompts
{
public:
    virtual ~IUserPrompts() = default;
    // Yes (true) or No.
    virtual bool Ask(QWidget *Parent, const QString &Text) = 0;
    virtual void Error(QWidget *Parent, const QString &Text) = 0;
};

// The boxes behind Ask ("Pytanie") and Error ("Błąd"); NoByDefault makes "Nie" the answer of a
// plain Enter.
bool AskBox(QWidget *Parent, const QString &Text, bool NoByDefault);
void ErrorBox(QWidget *Parent, const QString &Text);

// An area's installed answerer, or its boxes (TBoxes) while none is installed.
template <typename TInterface, typename TBoxes>
class TInstalledPrompts
{
public:
    TInterface &Get() { return *FCurrent; }
    // An empty pointer puts the boxes back.
    void Set(std::shared_ptr<TInterface> Prompts)
    {
        FCurrent = Prompts ? std::move(Prompts) : std::make_shared<TBoxes>();
    }

private:
    std::shared_ptr<TInterface> FCurrent = std::make_shared<TBoxes>();
};
