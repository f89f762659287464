#pragma once

#include "generation/uStatsCache.h"

#include <QByteArrayView>

// The answers about the plays of many ids (a whole library's at the start of a generation) read
// straight from the reply line: the JSON document of them cost as much as the generation's
// draws. Each equals what the JSON parser makes of the reply's data. Nothing when the line is
// not a plain answer in the form the server writes (an error, another layout): the caller then
// reads it the general way.
std::optional<std::vector<TPlayStat>> ReadPlayStatsReply(QByteArrayView Line);
std::optional<std::vector<QList<TDateTime>>> ReadPlayTimesReply(QByteArrayView Line);
