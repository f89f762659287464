#include "rules/uArOptions.h"

#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "rules/HTMLParser.h"

#include <QFile>

#include <algorithm>

TCharAliases::~TCharAliases()
{
    SaveLoaded();
}

QString TCharAliases::AliasFileName(TCharKind Kind)
{
    static const char16_t *const Names[] = {u"type.als",  u"atmosphere.als", u"tempo.als",
                                            u"vocal.als", u"language.als",   u"years.als"};
    return QString::fromUtf16(Names[size_t(Kind)]);
}

namespace {

// Another encoding or binary bytes: a file the program cannot have written. Empty for a sound
// one.
QString AliasFileDamage(const QByteArray &Bytes)
{
    try {
        CheckWindows1250Text(Bytes);
    } catch (const EArError &E) {
        return E.Message();
    }
    return {};
}

} // namespace

const QStringList &TCharAliases::Aliases(TCharKind Kind)
{
    QStringList &List = FLists[size_t(Kind)];
    if (!FLoaded[size_t(Kind)]) {
        FLoaded[size_t(Kind)] = true;
        // a missing or unreadable alias file only means there are no aliases yet
        const QString Path = AppFilePath(AliasFileName(Kind));
        QFile File(Path);
        if (File.open(QIODevice::ReadOnly)) {
            const QByteArray Bytes = File.readAll();
            if (const QString Damage = AliasFileDamage(Bytes); !Damage.isEmpty()) {
                // Letters of another encoding would become aliases nobody wrote, and the file
                // is written again only once an alias is added.
                ReportDamagedFile(OptionsLogSource(), Path, Damage);
                FDamaged[size_t(Kind)] = true;
                return List;
            }
            // The program ends every line it writes; a file edited by hand may not, but one cut
            // off looks the same. Its lines are used, and the write-back keeps the file first.
            if (!Bytes.isEmpty() && !Bytes.endsWith('\n') && !Bytes.endsWith('\r'))
                NoteDamagedFile(Path, QStringLiteral("ostatni wiersz nie jest zakończony"));
            else
                NoteSoundFile(Path);
            List = SplitPrintedLines(FromCp1250(Bytes));
        }
        List.removeAll(QString());
        std::stable_sort(List.begin(), List.end(),
                         [](const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    }
    return List;
}

QString TCharAliases::AliasOf(TCharKind Kind, const QString &ForeignName)
{
    for (const QString &Line : Aliases(Kind)) {
        const qsizetype Eq = Line.indexOf(u'=');
        if (Eq >= 0 && Line.left(Eq).compare(ForeignName, Qt::CaseInsensitive) == 0)
            return Line.mid(Eq + 1);
    }
    return {};
}

void TCharAliases::AddAlias(TCharKind Kind, const QString &ForeignName, const QString &OptionName)
{
    Aliases(Kind);
    FLists[size_t(Kind)].append(ForeignName + u'=' + OptionName);
    FModified[size_t(Kind)] = true;
}

void TCharAliases::SaveLoaded()
{
    for (TCharKind Kind : AllCharKinds)
        if (FLoaded[size_t(Kind)] && (!FDamaged[size_t(Kind)] || FModified[size_t(Kind)]))
            // Runs from the destructor: the log, which SaveXmlLines writes, is all there is.
            FModified[size_t(Kind)] = !SaveXmlLines(AppFilePath(AliasFileName(Kind)), FLists[size_t(Kind)]);
}
