// The working copies behind the albums and labels windows, on the real server: nothing reaches
// the library before Store, and what Store sends is what a restart reads back.
#include "LibraryFixture.h"

#include "db/uAlbumEdits.h"
#include "db/uLabelEdits.h"

namespace {

class LibraryEditorsTest : public TLibraryFixture
{
protected:
    QStringList StoredLabels()
    {
        QStringList Labels;
        SongsModule->ForEachLabel([&Labels](int, const QString &Value) { Labels << Value; });
        Labels.sort();
        return Labels;
    }
    QStringList StoredAlbums(int ArtistId)
    {
        QList<TDBAlbum> Albums;
        SongsModule->AlbumsOfArtist(ArtistId, Albums);
        QStringList Texts;
        for (const TDBAlbum &A : std::as_const(Albums))
            Texts << u"%1 %2"_s.arg(A.Title).arg(A.Year);
        Texts.sort();
        return Texts;
    }
};

} // namespace

TEST_F(LibraryEditorsTest, AlbumsAreAddedOnceShownByYearAndStoredTogether)
{
    const int Artist = SongsModule->FindArtistId(u"Maanam"_s, true);
    const int Kept = SongsModule->AddAlbum(u"Nocny patrol"_s, Artist, 1983);
    const int Renamed = SongsModule->AddAlbum(u"Mental Cut"_s, Artist, 1984);
    const int Dropped = SongsModule->AddAlbum(u"Derwisz i anioł"_s, Artist, 1991);

    TAlbumsEditor Editor;
    Editor.Load(*SongsModule, Artist);
    ASSERT_EQ(Editor.Entries().size(), 3);
    // Title and year make an album: the same pair is found, another year is another album.
    const int Same = Editor.Add(u"Nocny patrol"_s, 1983);
    EXPECT_EQ(Editor.Entries().at(Same).Id, Kept);
    Editor.Add(u"Nocny patrol"_s, 1982);
    EXPECT_EQ(Editor.Entries().size(), 4);
    Editor.Replace(Editor.IndexOfId(Renamed), u"Mental cut"_s, 1984);
    Editor.Remove(Editor.IndexOfId(Dropped));
    QStringList Shown;
    for (int I : Editor.Order())
        Shown << TAlbumsEditor::Text(Editor.Entries().at(I));
    EXPECT_EQ(Shown, (QStringList{u"Nocny patrol  (1982)"_s, u"Nocny patrol  (1983)"_s, u"Mental cut  (1984)"_s}));
    // Nothing reaches the library before Store.
    EXPECT_EQ(StoredAlbums(Artist).size(), 3);

    Editor.Store(*SongsModule);
    for (const TAlbumsEditor::TEntry &E : Editor.Entries())
        EXPECT_GE(E.Id, 0) << E.Title.toStdString();
    StartLibrary();
    EXPECT_EQ(StoredAlbums(Artist),
              (QStringList{u"Mental cut 1984"_s, u"Nocny patrol 1982"_s, u"Nocny patrol 1983"_s}));
}

TEST_F(LibraryEditorsTest, LabelNamesStayUniqueWithoutRegardToCaseAndAreStoredTogether)
{
    SongsModule->FindOrAddLabel(u"Polskie Nagrania"_s);
    SongsModule->FindOrAddLabel(u"Tonpress"_s);
    SongsModule->FindOrAddLabel(u"Pronit"_s);
    TLabelsEditor Editor;
    Editor.Load(*SongsModule);
    const auto KeyOf = [&Editor](const QString &Name) {
        for (const TLabelsEditor::TEntry &E : Editor.Entries())
            if (E.Name == Name)
                return E.Key;
        return -1;
    };

    EXPECT_FALSE(Editor.Add(u"POLSKIE nagrania"_s));
    // A rename that differs only in letter case counts as taken, by the label itself too.
    EXPECT_FALSE(Editor.Rename(KeyOf(u"Tonpress"_s), u"TONPRESS"_s));
    const std::optional<int> Sony = Editor.Add(u"Sony"_s);
    ASSERT_TRUE(Sony);
    EXPECT_EQ(Editor.Find(*Sony)->Id, -1);
    EXPECT_TRUE(Editor.Rename(KeyOf(u"Tonpress"_s), u"Tonpress Records"_s));
    Editor.Remove(KeyOf(u"Pronit"_s));
    // A label added and removed again never reaches the server.
    const std::optional<int> Gone = Editor.Add(u"Chwilowa"_s);
    ASSERT_TRUE(Gone);
    Editor.Remove(*Gone);
    EXPECT_EQ(StoredLabels(), (QStringList{u"Polskie Nagrania"_s, u"Pronit"_s, u"Tonpress"_s}));

    Editor.Store(*SongsModule);
    EXPECT_GE(TLabelsEditor::StoredId(*SongsModule, u"Sony"_s), 0);
    StartLibrary();
    EXPECT_EQ(StoredLabels(), (QStringList{u"Polskie Nagrania"_s, u"Sony"_s, u"Tonpress Records"_s}));
}
