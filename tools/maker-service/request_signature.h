#pragma once

#include <optional>
#include <string>

namespace maker {

// The keys of a fresh-parse request, decoded except `sentUrl`.
struct FreshParseQuery {
  std::string id;
  std::string sentUrl;  // still percent-encoded, as sent
  std::string format;
  std::string fsn;
};

// Splits "...?id=…&url=…&format=…&fsn=…". The client's address normalisation turns the escaped
// page address back into "&", "=" and "?" of its own, so the keys are found by their fixed order
// (the last "&format=" and "&fsn=") instead of at every "&". Nothing when a key is missing.
std::optional<FreshParseQuery> SplitFreshParseQuery(const std::string& target);

// The text the client signed for `url`: the page address, percent-decoded, back in code page 936
// when it arrived as UTF-8, and escaped again the client's way (blank "%20"; letters, digits and
// "-._" kept; every other byte "%XX"). The escaping the client signed is undone on the way by its
// normalisation, so the signature is checked against the page address, not the text as sent.
std::string SignedPageText(const std::string& sentUrl);

// Whether `fsn` is the lower-case hex MD5 of salt + signed page text + "&format=" + format.
bool SignatureHolds(const FreshParseQuery& query, const std::string& salt);

}  // namespace maker
