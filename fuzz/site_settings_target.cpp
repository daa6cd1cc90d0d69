// The site-settings reader and the extension-list test on any bytes a settings answer could hold.
#include <cstddef>
#include <cstdint>

#include "fuzz_locale.h"
#include "platform/locale_codepage.h"
#include "service/site_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::PinCodePage();
  const QString text = platform::FromAnsi(
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  const service::SiteSettings settings =
      service::ReadSiteSettings(text, service::DefaultSiteSettings());
  service::ExtensionListed(settings.F, ".flv");
  service::ExtensionListed(settings.P, ".mp4");
  return 0;
}
