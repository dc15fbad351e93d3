// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The passwords of the sync accounts in the desktop's keyring (the Secret Service, through
// libsecret): stored by account-add, looked up by sync without ever asking to unlock.
#pragma once

#include <string>

// The attributes of an account's secret, which `secret-tool lookup` finds it by:
//   application gedenkor   account NAME   server ADDRESS   user LOGIN
// (the schema is local.gedenkor.Account).
struct KeyringKey {
    std::string account;
    std::string server;
    std::string user;
};

struct KeyringAnswer {
    enum Kind {
        Done,       // stored, found or removed
        NotFound,   // no secret under the key
        Locked,     // the keyring holding it is locked
        NoService,  // no Secret Service answers (no session bus, none on it): use ~/.netrc
        Failed,     // the service answered with an error, or too late
    } kind = Failed;
    std::string secret;  // Done of a lookup
    std::string error;   // German, for NoService and Failed
};

// Whether a Secret Service answers on the session bus, within timeoutSeconds.
KeyringAnswer ProbeKeyring(int timeoutSeconds);
// Stores password under key in the default collection, replacing what was there; the
// service may ask the user to unlock it (a desktop's prompt), within timeoutSeconds.
KeyringAnswer StorePassword(const KeyringKey& key, const std::string& password, int timeoutSeconds);
// Looks the password up without unlocking anything: a locked keyring is Locked, never a
// prompt, and a service that does not answer within timeoutSeconds is Failed.
KeyringAnswer LookUpPassword(const KeyringKey& key, int timeoutSeconds);
// Removes every secret of the account (by its name alone).
KeyringAnswer RemovePassword(const std::string& account, int timeoutSeconds);
