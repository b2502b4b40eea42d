#pragma once
// The password in the authority part of an address ("scheme://user:password@host/..."), so
// that the preferences panel and the alerts can mask it. The search skips the scheme of "ftp:" and
// "http:" addresses; the password lies between the first ':' and the first '@' after that, and an
// address without both, in that order, has none.

#include <layra/PMString.h>

/** The password; empty when there is none. */
PMString GetUrlPassword(const PMString& url);
/** `url` with its password replaced by `password`; `url` itself when it has none. */
PMString SetUrlPassword(const PMString& url, const PMString& password);
/** What a password is shown as: a fixed run of bullets, which says nothing of the password,
 *  not even its length. */
inline constexpr const char kMaskedUrlPassword[] =
    "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"
    "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";
/** `url` with its password, when it has a non-empty one, replaced by kMaskedUrlPassword. */
PMString MaskUrlPassword(const PMString& url);
