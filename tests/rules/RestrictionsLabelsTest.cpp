/*
 * Checks the list of disabled record labels: looking up a song's two label ids, reading and
 * writing etykiety.xml, the order of entries and when a shutdown writes. Each test builds its own
 * list and fills it through Add or Load, then checks the answers, the log or the bytes left in the
 * program folder. A song without a label is passed as id -1.
 */
#include "RestrictionsTestEnv.h"

#include "rules/uArDisabledLabels.h"

#include <QFileInfo>

namespace {

const QString FileName = QStringLiteral("etykiety.xml");

class RestrictionsLabels : public TRuleFilesTest
{};

TEST_F(RestrictionsLabels, EitherLabelOfASongDisablesIt)
{
    TArDisabledLabels Labels;
    Labels.Add(QStringLiteral("Sony"), 7);
    Labels.Add(QStringLiteral("Warner"), 3);
    struct TCase
    {
        int A;
        int B;
        bool Disabled;
    };
    // In {5, 3} the second label alone is enough, {5, 6} hits neither entry, and -1 stands for a
    // missing label that must match nothing.
    const TCase Cases[] = {{7, -1, true}, {-1, 3, true}, {5, 3, true}, {5, 6, false}, {-1, -1, false}};
    for (const TCase &C : Cases)
        EXPECT_EQ(Labels.IsDisabled(C.A, C.B), C.Disabled) << C.A << ", " << C.B;
    EXPECT_TRUE(Labels.IsLabelDisabled(3));
    EXPECT_FALSE(Labels.IsLabelDisabled(4));
}

TEST_F(RestrictionsLabels, AnEntryWithoutIdDoesNotDisableSongsWithoutLabels)
{
    WriteText(
        FileName,
        QStringLiteral("<labels>\r\n  <lab val=\"uszkodzona\"/>\r\n  <lab id=\"4\" val=\"EMI\"/>\r\n</labels>\r\n"));
    TArDisabledLabels Labels;
    Labels.Load();
    // The entry without an id is kept and counted, but it must not answer to -1 or -2, or a song
    // with no labels would be disabled.
    ASSERT_EQ(Labels.Count(), 2);
    EXPECT_FALSE(Labels.IsDisabled(-1, -1));
    EXPECT_FALSE(Labels.IsLabelDisabled(-2));
    EXPECT_TRUE(Labels.IsDisabled(-1, 4));
}

TEST_F(RestrictionsLabels, ReadsFixtureUnescapedAndWritesItBackByteForByte)
{
    CopyFixture(QStringLiteral("Restrictions_etykiety.xml"), FileName);
    TArDisabledLabels Labels;
    Labels.Load();
    EXPECT_FALSE(Labels.Modified());
    ASSERT_EQ(Labels.Count(), 2);
    EXPECT_EQ(Labels.NameAt(0), QStringLiteral("Sony & BMG"));
    EXPECT_EQ(Labels.LabelIdAt(0), 7);
    EXPECT_EQ(Labels.NameAt(1), QStringLiteral("Warner Łódź"));

    // Nothing changed since Load, so without this mark Shutdown would skip the write and the
    // comparison below would merely see the copied fixture.
    Labels.MarkModified();
    EXPECT_TRUE(Labels.Shutdown());
    EXPECT_FALSE(Labels.Modified());
    EXPECT_EQ(HomeBytes(FileName), Fixture(QStringLiteral("Restrictions_etykiety.xml")));
}

TEST_F(RestrictionsLabels, KeepsNameOrderAndSavesAtShutdownOnlyWhenModified)
{
    TArDisabledLabels Labels;
    Labels.Load();
    // Having nothing to write counts as success and creates no file.
    EXPECT_TRUE(Labels.Shutdown());
    EXPECT_FALSE(QFileInfo::exists(HomeFile(FileName)));

    Labels.Add(QStringLiteral("zeta"), 1);
    Labels.Add(QStringLiteral("Alfa"), 2);
    Labels.Add(QStringLiteral("beta"), 3);
    Labels.Add(QStringLiteral("alfa again"), 2); // the same label once
    ASSERT_EQ(Labels.Count(), 3);
    // Entries follow the names Alfa, beta, zeta and not the order of adding, so the ids read 2, 3,
    // 1.
    EXPECT_EQ(Labels.LabelIdAt(0), 2);
    EXPECT_EQ(Labels.LabelIdAt(1), 3);
    EXPECT_EQ(Labels.LabelIdAt(2), 1);

    EXPECT_TRUE(Labels.Shutdown());
    EXPECT_EQ(FromCp1250(HomeBytes(FileName)),
              QStringLiteral("<labels>\r\n  <lab id=\"2\" val=\"Alfa\"/>\r\n  <lab id=\"3\" val=\"beta\"/>\r\n"
                             "  <lab id=\"1\" val=\"zeta\"/>\r\n</labels>\r\n"));
}

TEST_F(RestrictionsLabels, MissingFileIsAWarning)
{
    TArDisabledLabels Labels;
    Labels.Load();
    EXPECT_EQ(Labels.Count(), 0);
    EXPECT_TRUE(Logged(QStringLiteral("Opcje"), QStringLiteral("Brak pliku \"%1\".").arg(HomeFile(FileName))));
    EXPECT_TRUE(Alerts().isEmpty());
}

} // namespace
