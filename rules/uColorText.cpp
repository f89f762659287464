/*
 * Converts colours to text and back through one table of names. ColorToText looks for the value
 * there and falls back to hex digits; TryTextToColor looks for the name and falls back to
 * ParseNumber, which also reads those hex digits. TextToColor wraps it and turns a failure into an
 * exception.
 */
#include "rules/uColorText.h"

#include "core/uArError.h"

#include <QList>

namespace {

// Values keep red in the lowest byte, so clRed is 0x0000FF and clBlue 0xFF0000.
struct TColorName
{
    TColor Value;
    const char16_t *Name;
};

constexpr TColor SysColor(int Index)
{
    // Index 15 gives 0xFF00000F, which is negative once held in the signed TColor.
    return TColor(0xFF000000u | quint32(Index));
}

// The names the files may hold, in the order a name is chosen when writing.
constexpr TColorName ColorNames[] = {
    {0x000000, u"clBlack"},
    {0x000080, u"clMaroon"},
    {0x008000, u"clGreen"},
    {0x008080, u"clOlive"},
    {0x800000, u"clNavy"},
    {0x800080, u"clPurple"},
    {0x808000, u"clTeal"},
    {0x808080, u"clGray"},
    {0xC0C0C0, u"clSilver"},
    {0x0000FF, u"clRed"},
    {0x00FF00, u"clLime"},
    {0x00FFFF, u"clYellow"},
    {0xFF0000, u"clBlue"},
    {0xFF00FF, u"clFuchsia"},
    {0xFFFF00, u"clAqua"},
    {0xFFFFFF, u"clWhite"},
    {0xC0DCC0, u"clMoneyGreen"},
    {0xF0CAA6, u"clSkyBlue"},
    {0xF0FBFF, u"clCream"},
    {0xA4A0A0, u"clMedGray"},
    {SysColor(10), u"clActiveBorder"},
    {SysColor(2), u"clActiveCaption"},
    {SysColor(12), u"clAppWorkSpace"},
    {SysColor(1), u"clBackground"},
    {SysColor(15), u"clBtnFace"},
    {SysColor(20), u"clBtnHighlight"},
    {SysColor(16), u"clBtnShadow"},
    {SysColor(18), u"clBtnText"},
    {SysColor(9), u"clCaptionText"},
    {SysColor(27), u"clGradientActiveCaption"},
    {SysColor(28), u"clGradientInactiveCaption"},
    {SysColor(17), u"clGrayText"},
    {SysColor(13), u"clHighlight"},
    {SysColor(14), u"clHighlightText"},
    {SysColor(26), u"clHotLight"},
    {SysColor(11), u"clInactiveBorder"},
    {SysColor(3), u"clInactiveCaption"},
    {SysColor(19), u"clInactiveCaptionText"},
    {SysColor(24), u"clInfoBk"},
    {SysColor(23), u"clInfoText"},
    {SysColor(4), u"clMenu"},
    {SysColor(30), u"clMenuBar"},
    {SysColor(29), u"clMenuHighlight"},
    {SysColor(7), u"clMenuText"},
    {SysColor(0), u"clScrollBar"},
    {SysColor(21), u"cl3DDkShadow"},
    {SysColor(22), u"cl3DLight"},
    {SysColor(5), u"clWindow"},
    {SysColor(6), u"clWindowFrame"},
    {SysColor(8), u"clWindowText"},
    {clNone, u"clNone"},
    {clDefault, u"clDefault"},
};

bool ParseNumber(const QString &Text, TColor &Color)
{
    const QString T = Text.trimmed();
    bool Ok = false;
    qint64 V = 0;
    if (T.startsWith(u'$'))
        V = T.mid(1).toLongLong(&Ok, 16);
    else if (T.startsWith(u"0x", Qt::CaseInsensitive))
        V = T.mid(2).toLongLong(&Ok, 16);
    else
        V = T.toLongLong(&Ok, 10);
    // The limits take in both the signed and the unsigned 32-bit forms: "-16777201", "4278190095"
    // and "$FF00000F" all give the same colour.
    if (!Ok || V < -0x80000000LL || V > 0xFFFFFFFFLL)
        return false;
    Color = TColor(quint32(V));
    return true;
}

} // namespace

QString ColorToText(TColor Color)
{
    for (const TColorName &C : ColorNames)
        if (C.Value == Color)
            return QString::fromUtf16(C.Name);
    // Read as unsigned, so a system colour without a name, such as index 25, becomes "$FF000019";
    // 0x123456 becomes "$00123456".
    return u'$' + QString::number(quint32(Color), 16).toUpper().rightJustified(8, u'0');
}

bool TryTextToColor(const QString &Text, TColor &Color)
{
    const QString T = Text.trimmed();
    for (const TColorName &C : ColorNames)
        if (T.compare(QStringView(C.Name), Qt::CaseInsensitive) == 0) {
            Color = C.Value;
            return true;
        }
    // Color is written only on success, here as well as in the loop above, so a caller's default
    // survives unreadable text.
    return ParseNumber(T, Color);
}

TColor TextToColor(const QString &Text)
{
    TColor Color = clNone;
    if (!TryTextToColor(Text, Color))
        throw EArError(QStringLiteral("\"%1\" nie jest poprawnym kolorem").arg(Text));
    return Color;
}
