#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

#include "tasks/album_values.h"
#include "tasks/task_table.h"

namespace service {

// Fetches a text with a referer; an empty text when it fails.
using DocumentFetch = std::function<QString(const QString& address, const QString& referer)>;

// Turns the service's tag text into the task table (from index 0) and the album values. A blank
// answer changes nothing. Segment documents of split records are fetched with `fetch`.
void ParseAnswer(const QString& answer, tasks::TaskTable& table, tasks::AlbumValues& album,
                 const DocumentFetch& fetch);

// Title and source names: \ / * ? | : " < > become "_", full-width blanks become blanks, trimmed.
QString SanitiseName(const QString& value);

// The address of every "<durl>" block of a segment document, in order.
QStringList ReadSegmentDocument(const QString& document);

}  // namespace service
