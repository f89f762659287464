/*
 * Times THTMLParser on two generated texts of 64000 nested opening tags, one with all of them
 * closed and one with none, and passes each time to Report.
 */
#include "bench/uBenchXml.h"

#include "rules/HTMLParser.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

void BenchDeepXml(const TBenchReport &Report)
{
    constexpr int Depth = 64000;
    struct TCase
    {
        QString What;
        QString Text;
    };
    const TCase Cases[] = {
        {u"XML: %1 zagnieżdżonych znaczników"_s.arg(Depth), u"<a>"_s.repeated(Depth) + u"</a>"_s.repeated(Depth)},
        {u"XML: %1 znaczników bez zamknięcia"_s.arg(Depth), u"<a>"_s.repeated(Depth)},
    };
    for (const TCase &C : Cases) {
        QElapsedTimer T;
        // The texts are built beforehand, so only the parser's construction and work are timed.
        T.start();
        THTMLParser Parser;
        Parser.Parse(C.Text);
        Report(C.What, double(T.nsecsElapsed()) / 1e9, u"≤ 1 s"_s);
    }
}
