#include "TestEnv.h"

#include "core/uFileUtils.h"
#include "db/uArtistAliasesManager.h"

namespace {
class ArtistAliasesTest : public TTestEnv
{
protected:
    QString AliasFile() const { return HomeFile(QStringLiteral("artalisy.xml")); }
};

TEST_F(ArtistAliasesTest, LoadSkipsUnreadableIds)
{
    WriteFileBytes(AliasFile(),
                   "<Artists>\r\n"
                   "  <art id=\"5\">\r\n    <al id=\"7\"/>\r\n    <al id=\"x\"/>\r\n    <al id=\"-1\"/>\r\n"
                   "    <al id=\"8\"/>\r\n    <al id=\"7\"/>\r\n  </art>\r\n"
                   "  <art id=\"abc\">\r\n    <al id=\"9\"/>\r\n  </art>\r\n"
                   "  <art id=\"-1\">\r\n    <al id=\"9\"/>\r\n  </art>\r\n"
                   "</Artists>\r\n");
    TArtistAliasesManager Aliases;
    Aliases.Load();
    EXPECT_EQ(Aliases.GetAliases(5), (TArtistAliases{7, 8}));
    EXPECT_TRUE(Aliases.GetAliases(-1).isEmpty());
    EXPECT_TRUE(Aliases.GetAliases(9).isEmpty());
    EXPECT_FALSE(Aliases.Modified());
}

TEST_F(ArtistAliasesTest, SaveWritesOnlyArtistsWithAliasesAndReadsBack)
{
    TArtistAliasesManager Aliases;
    Aliases.Load(); // no file: empty, nothing reported
    Aliases.SetAliases(12, {3, 4, 3});
    Aliases.SetAliases(2, {12});
    Aliases.SetAliases(30, {});
    ASSERT_TRUE(Aliases.Save());
    EXPECT_FALSE(Aliases.Modified());
    EXPECT_EQ(ReadFileBytes(AliasFile()),
              QByteArray("\r\n  <Artists>\r\n"
                         "    <art id=\"2\">\r\n      <al id=\"12\"/>\r\n    </art>\r\n"
                         "    <art id=\"12\">\r\n      <al id=\"3\"/>\r\n      <al id=\"4\"/>\r\n    </art>\r\n"
                         "  </Artists>\r\n"));
    TArtistAliasesManager Again;
    Again.Load();
    EXPECT_EQ(Again.GetAliases(12), (TArtistAliases{3, 4}));
    EXPECT_EQ(Again.GetAliases(2), (TArtistAliases{12}));
}

TEST_F(ArtistAliasesTest, RemovingAnArtistDropsItEverywhere)
{
    TArtistAliasesManager Aliases;
    Aliases.SetAliases(1, {2});
    Aliases.SetAliases(3, {2, 4});
    Aliases.SetAliases(2, {5});
    ASSERT_TRUE(Aliases.Save());
    Aliases.RemoveArtist(2);
    EXPECT_TRUE(Aliases.Modified());
    ASSERT_TRUE(Aliases.Save());
    TArtistAliasesManager Again;
    Again.Load();
    EXPECT_TRUE(Again.GetAliases(1).isEmpty()); // its last alias went: no element left
    EXPECT_TRUE(Again.GetAliases(2).isEmpty());
    EXPECT_EQ(Again.GetAliases(3), (TArtistAliases{4}));
    EXPECT_FALSE(ReadFileBytes(AliasFile()).contains("art id=\"1\""));
    Again.RemoveArtist(77);
    EXPECT_FALSE(Again.Modified());
}

TEST_F(ArtistAliasesTest, UnmodifiedListIsNotWritten)
{
    InitArtistAliases();
    ArtistAliases->GetAliases(1);
    DoneArtistAliases();
    EXPECT_FALSE(QFile::exists(AliasFile()));
    EXPECT_FALSE(ArtistAliases);
}
} // namespace
