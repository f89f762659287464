/*
 * Joins a row's folder and file name into one path text and splits such text back.
 */
#include "playlists/uResultSongData.h"

namespace {
bool IsSeparator(QChar C)
{
    return C == u'/' || C == u'\\';
}
} // namespace

QString TResultSongData::PlayFileText() const
{
    // An empty Path adds no slash, which would make a bare name absolute.
    if (Path.isEmpty() || IsSeparator(Path.back()))
        return Path + FileName;
    return Path + u'/' + FileName;
}

void TResultSongData::SetPlayFileText(const QString &Text)
{
    qsizetype Cut = Text.size();
    // For "a/b.mp3" Cut stops at 2, giving "a/" and "b.mp3"; without a separator Path becomes
    // empty.
    while (Cut > 0 && !IsSeparator(Text.at(Cut - 1)))
        --Cut;
    Path = Text.left(Cut);
    QString Name = Text.mid(Cut);
    if (Name.endsWith(u'.'))
        Name.chop(1);
    SetFileName(Name);
    HasPlayFile = true;
}
