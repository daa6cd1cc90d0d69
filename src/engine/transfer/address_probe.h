#pragma once

#include <QByteArray>

namespace engine {

class DownloadRun;

// The media extension an address probe's answer gives: from the last redirect's address, else from
// the content type; `storedExt` stands in when neither is trustworthy and the status is not
// 200/206.
QByteArray ExtensionFromAnswer(const QByteArray& location, const QByteArray& headerText, int status,
                               const QByteArray& storedExt);

// Probes a list entry being prepared, as its source asks: the address probe (where the address
// resolves to and its extension), the size-by-GET probe, or nothing.
void ProbeEntryAddress(DownloadRun& run);

}  // namespace engine
