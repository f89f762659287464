#pragma once

#include "clocks/uCategory.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

// Picks a label name for a condition; installed by the label windows. Without it the label
// rows take typed text.
using TLabelPicker = std::function<std::optional<QString>(QWidget *Parent)>;
void SetClockLabelPicker(TLabelPicker Picker);

// The conditions of a category item: how they combine, two labels and the six characteristic
// lists, each row used only while its box is checked.
class TCharacterFrame : public QWidget
{
    Q_OBJECT

public:
    // Rows: 0 "Etykieta 1", 1 "Etykieta 2", then the characteristic kinds 0..5 as rows 2..7.
    static constexpr int RowCount = 8;

    explicit TCharacterFrame(QWidget *Parent = nullptr);

    void LoadFrom(const TObjProperties &Properties);
    void SaveTo(TObjProperties &Properties) const;
    void SetReadOnly(bool Value);

    QComboBox *cmbAny = nullptr;
    std::array<QCheckBox *, RowCount> chbRows{};
    std::array<QLineEdit *, RowCount> edtRows{};
    std::array<QToolButton *, RowCount> btnRows{};

Q_SIGNALS:
    void Changed();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void Choose(int Row);
    void RowChecked(int Row, bool On);
};
