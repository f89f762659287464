/*
 * Checks how a metadata file is split into lines, looked up, edited and written back. Text goes in
 * through LoadFromBytes or LoadFromFile, is changed with SetValue or Take, and comes out through
 * ToBytes or SaveToFile. Lines that are not edited keep their content and place, while line ends
 * come out as CR LF. Keys are compared without letter case, but spaces in them count.
 */
#include "TestEnv.h"

#include "songfiles/uDatFile.h"

#include <QStringList>

namespace {

class DatFileTest : public TTestEnv
{};

// Gives each line a short form that can be compared: "a=1" becomes "a|1", and a line without a
// separator becomes its text in angle brackets, so an empty line shows as "<>".
QStringList LinesAsText(const TDatFile &F)
{
    QStringList Out;
    for (int I = 0; I < F.Count(); ++I) {
        const TDatFile::TLine &L = F.Line(I);
        Out << (L.HasSeparator ? L.Name + u'|' + L.Value : u"<"_qs + L.Value + u'>');
    }
    return Out;
}

TEST_F(DatFileTest, SplitsLinesAtEveryKindOfLineEnd)
{
    struct TCase
    {
        QByteArray Bytes;
        QStringList Lines;
    };
    // A line end at the end of the input does not start another line. Only the first "="
    // separates, so "k==v" has the value "=v", and a line may have an empty name or an empty
    // value.
    const TCase Cases[] = {
        {"", {}},
        {"\r\n", {u"<>"_qs}},
        {"a=1", {u"a|1"_qs}},
        {"a=1\r\nb=2\r\n", {u"a|1"_qs, u"b|2"_qs}},
        {"a=1\rb=2\nc=3", {u"a|1"_qs, u"b|2"_qs, u"c|3"_qs}},
        // LF CR is two line ends, not one.
        {"a=1\n\rb=2", {u"a|1"_qs, u"<>"_qs, u"b|2"_qs}},
        {"a=1\n\n", {u"a|1"_qs, u"<>"_qs}},
        {"=x\r\nk=\r\nk==v", {u"|x"_qs, u"k|"_qs, u"k|=v"_qs}},
    };
    for (const TCase &C : Cases) {
        TDatFile F;
        F.LoadFromBytes(C.Bytes);
        EXPECT_EQ(LinesAsText(F), C.Lines) << C.Bytes.toStdString();
    }
}

TEST_F(DatFileTest, KeysMatchWithoutCaseAndFirstLineWins)
{
    TDatFile F;
    F.LoadFromBytes("Tyt =spacja\r\ntyt=pierwszy\r\nTYT=drugi\r\nbez\r\n");
    EXPECT_EQ(F.IndexOfName(u"Tyt"_qs), 1);
    EXPECT_EQ(F.Value(u"TyT"_qs), u"pierwszy"_qs);
    // A line without "=" never counts as a key, even when its text equals one.
    EXPECT_FALSE(F.Contains(u"bez"_qs));

    // Take removes the line it returns, which brings the next one with the same key to light. Two
    // of the four lines go, and after that the result is empty.
    EXPECT_EQ(F.Take(u"Tyt"_qs), u"pierwszy"_qs);
    EXPECT_EQ(F.Take(u"Tyt"_qs), u"drugi"_qs);
    EXPECT_EQ(F.Take(u"Tyt"_qs), QString());
    EXPECT_EQ(F.Count(), 2);
}

TEST_F(DatFileTest, EditKeepsForeignLinesByteForByte)
{
    TDatFile F;
    ASSERT_TRUE(F.LoadFromFile(TestDataPath(u"songfiles/mixed.dat"_qs)));
    F.SetValue(u"Tyt"_qs, u"Nowy żółw"_qs);
    F.SetValue(u"Aut"_qs, QString());
    F.SetValue(u"Kod"_qs, u"K1"_qs);
    F.SetValue(u"Brak"_qs, QString());

    const QString Out = HomeFile(u"out.dat"_qs);
    QString Error;
    ASSERT_TRUE(F.SaveToFile(Out, &Error)) << Error.toStdString();
    EXPECT_EQ(ReadFileBytes(Out), ReadFileBytes(TestDataPath(u"songfiles/mixed_edited.dat"_qs)));
}

TEST_F(DatFileTest, UntouchedFileIsWrittenBackWithCrLfOnly)
{
    TDatFile F;
    ASSERT_TRUE(F.LoadFromFile(TestDataPath(u"songfiles/mixed.dat"_qs)));
    QByteArray Expected = ReadFileBytes(TestDataPath(u"songfiles/mixed.dat"_qs));
    // The order matters: CR LF pairs are reduced first, since replacing single CRs first would
    // turn each pair into two line ends. ToBytes also ends the last line, hence the extra CR LF
    // below.
    Expected.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
    EXPECT_EQ(F.ToBytes(), Expected + "\r\n");
}

// CR and LF each turn into one space, which is why two spaces stand before "Ktg" in the value read
// back.
TEST_F(DatFileTest, LineBreaksInValuesCannotAddLines)
{
    TDatFile F;
    F.SetValue(u"Tyt"_qs, u"a\r\nKtg=BRK"_qs);
    TDatFile Back;
    Back.LoadFromBytes(F.ToBytes());
    EXPECT_EQ(Back.Count(), 1);
    EXPECT_FALSE(Back.Contains(u"Ktg"_qs));
    EXPECT_EQ(Back.Value(u"Tyt"_qs), u"a  Ktg=BRK"_qs);
}

TEST_F(DatFileTest, MissingFileAndUnwritablePathReportErrors)
{
    TDatFile F;
    QString Error;
    EXPECT_FALSE(F.LoadFromFile(HomeFile(u"brak.dat"_qs), &Error));
    EXPECT_FALSE(Error.isEmpty());

    // "plik" is an ordinary file, so no path below it can be created. Error is cleared first, so
    // that the text checked afterwards comes from this failure.
    WriteFileBytes(HomeFile(u"plik"_qs), "x");
    Error.clear();
    EXPECT_FALSE(F.SaveToFile(HomeFile(u"plik/pod.dat"_qs), &Error));
    EXPECT_FALSE(Error.isEmpty());
}

} // namespace
