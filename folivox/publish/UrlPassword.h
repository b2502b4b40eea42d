#pragma once
// The password in the authority part of an address ("scheme://user:password@host/..."), so
// that the preferences panel can mask it. The search skips the scheme of "ftp:" and "http:"
// addresses; the password lies between the first ':' and the first '@' after that, and an
// address without both, in that order, has none.

#include <layra/PMString.h>

/** The password; empty when there is none. */
PMString GetUrlPassword(const PMString& url);
/** `url` with its password replaced by `password`; `url` itself when it has none. */
PMString SetUrlPassword(const PMString& url, const PMString& password);
/** `url` with its password replaced by the password's base64 encoding. */
PMString EncodeUrlPassword(const PMString& url);
