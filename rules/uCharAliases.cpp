#include "rules/uArOptions.h"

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

const QStringList &TCharAliases::Aliases(TCharKind Kind)
{
    QStringList &List = FLists[size_t(Kind)];
    if (!FLoaded[size_t(Kind)]) {
        FLoaded[size_t(Kind)] = true;
        // a missing or unreadable alias file only means there are no aliases yet
        QFile File(AppFilePath(AliasFileName(Kind)));
        if (File.open(QIODevice::ReadOnly))
            List = SplitPrintedLines(FromCp1250(File.readAll()));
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
}

void TCharAliases::SaveLoaded()
{
    for (TCharKind Kind : AllCharKinds)
        if (FLoaded[size_t(Kind)])
            // Runs from the destructor: the log, which SaveXmlLines writes, is all there is.
            static_cast<void>(SaveXmlLines(AppFilePath(AliasFileName(Kind)), FLists[size_t(Kind)]));
}
