// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// libsecret, every call bounded in time: a watch thread cancels it when the service takes
// too long, so that the daily run never hangs on a keyring that does not answer.
#include "interchange/keyring.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "interchange/notification.h"

namespace {

// Probes for the Secret Service and stores, looks up and removes account passwords in it, with one
// Watch running for the whole of each call. Connect comes first: it returns a service reference
// that the caller must release, or fills in the answer to give back. Attribute tables, which all
// carry the application name, then select the secrets. The blocking calls take the Watch's
// cancellable, so a timeout comes back as a GError, and Failure asks the Watch which of the two
// sentences fits.
const SecretSchema* AccountSchema() {
    // With SECRET_SCHEMA_NONE the schema's name takes part in the matching, so changing it would
    // hide the secrets already stored. The entry with the null name ends the attribute list.
    static const SecretSchema schema = {"local.gedenkor.Account",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// Cancels its cancellable after the given seconds unless it was ended before.
class Watch {
public:
    explicit Watch(int seconds) : cancellable_(g_cancellable_new()) {
        // Started in the body, when the mutex, the condition variable and both flags are already
        // initialised.
        thread_ = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex_);
            // The predicate is tested before the first wait, so an end that comes before this
            // thread waits is not lost. The result is false only when the time ran out with done_
            // still false.
            if (!ended_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                // Set before the cancel, so that a call which returns because of it finds fired()
                // true.
                fired_ = true;
                g_cancellable_cancel(cancellable_);
            }
        });
    }
    ~Watch() {
        {
            // Without the lock, the change and its notification could fall between the thread's
            // test of done_ and its wait, and join would then last until the timeout.
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        // The thread may still use the cancellable, so it has to finish before the reference is
        // dropped.
        thread_.join();
        g_object_unref(cancellable_);
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    GCancellable* cancellable() const { return cancellable_; }
    bool fired() {
        std::lock_guard<std::mutex> lock(mutex_);
        return fired_;
    }

private:
    GCancellable* cancellable_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};

struct Attributes {
    // The table releases names and values with g_free, which is why add gives it copies made by
    // g_strdup.
    GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    Attributes() { add("application", "gedenkor"); }
    ~Attributes() { g_hash_table_unref(table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
    void add(const char* name, const std::string& value) {
        g_hash_table_insert(table, g_strdup(name), g_strdup(value.c_str()));
    }
};

std::string TextOf(GError* error) { return error && error->message ? error->message : "unbekannter Fehler"; }

// The service, or why there is none. Errors of the bus itself (no bus, nobody owning the
// name, no activation for it) mean there is no keyring on this machine.
SecretService* Connect(Watch& watch, KeyringAnswer& answer) {
    // Asked for the session bus with none named, GDBus would launch one for the X display.
    if (!SessionBusNamed()) {
        answer = {KeyringAnswer::NoService, {}, "Kein Schlüsselbund (Secret Service) erreichbar: kein Sitzungsbus."};
        return nullptr;
    }
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, watch.cancellable(), &error);
    if (service) return service;
    if (watch.fired()) {
        answer = {KeyringAnswer::Failed, {}, "Der Schlüsselbund (Secret Service) antwortet nicht."};
    } else {
        // The bus's own words (English) add nothing for the user: there is none, or none on it.
        answer = {KeyringAnswer::NoService, {}, "Kein Schlüsselbund (Secret Service) erreichbar."};
    }
    g_clear_error(&error);
    return nullptr;
}

// Takes over error and frees it, after its message has been copied into the answer.
KeyringAnswer Failure(Watch& watch, GError* error, const char* what) {
    KeyringAnswer a;
    a.kind = KeyringAnswer::Failed;
    a.error = watch.fired()
                  ? std::string("Der Schlüsselbund antwortet nicht rechtzeitig (") + what + ")."
                  : std::string("Der Schlüsselbund meldet einen Fehler (") + what + "): " + TextOf(error) + ".";
    g_clear_error(&error);
    return a;
}

}  // namespace

// Connecting is the whole test: Done does not tell whether a collection is locked.
KeyringAnswer ProbeKeyring(int timeoutSeconds) {
    Watch watch(timeoutSeconds);
    KeyringAnswer answer;
    SecretService* service = Connect(watch, answer);
    if (!service) return answer;
    g_object_unref(service);
    return {KeyringAnswer::Done, {}, {}};
}

KeyringAnswer StorePassword(const KeyringKey& key, const std::string& password, int timeoutSeconds) {
    Watch watch(timeoutSeconds);
    KeyringAnswer answer;
    SecretService* service = Connect(watch, answer);
    if (!service) return answer;
    // Connect served only to tell a missing service from a failing one; the secret_password calls
    // below take no service argument.
    g_object_unref(service);
    Attributes attributes;
    attributes.add("account", key.account);
    attributes.add("server", key.server);
    attributes.add("user", key.user);
    const std::string label = "Gedenkor: Konto " + key.account + " (" + key.user + ")";
    GError* error = nullptr;
    // An earlier secret of the same account under another server or user goes first.
    Attributes byName;
    byName.add("account", key.account);
    // FALSE without an error means there was nothing to delete, the normal case for a new account.
    if (!secret_password_clearv_sync(AccountSchema(), byName.table, watch.cancellable(), &error) && error)
        return Failure(watch, error, "Löschen des alten Passworts");
    // Connecting, deleting, storing and any prompt to unlock share the one timeout, since the
    // Watch has run since the start of the call.
    if (!secret_password_storev_sync(AccountSchema(), attributes.table, SECRET_COLLECTION_DEFAULT, label.c_str(),
                                     password.c_str(), watch.cancellable(), &error))
        return Failure(watch, error, "Speichern");
    return {KeyringAnswer::Done, {}, {}};
}

KeyringAnswer LookUpPassword(const KeyringKey& key, int timeoutSeconds) {
    Watch watch(timeoutSeconds);
    KeyringAnswer answer;
    SecretService* service = Connect(watch, answer);
    if (!service) return answer;
    Attributes attributes;
    attributes.add("account", key.account);
    attributes.add("server", key.server);
    attributes.add("user", key.user);
    GError* error = nullptr;
    // No SECRET_SEARCH_UNLOCK: a locked item stays locked and is reported as such.
    GList* items = secret_service_search_sync(service, AccountSchema(), attributes.table, SECRET_SEARCH_LOAD_SECRETS,
                                              watch.cancellable(), &error);
    // Released before the error is looked at, so that both ways out have given it back.
    g_object_unref(service);
    if (error) return Failure(watch, error, "Suche");
    answer = {KeyringAnswer::NotFound, {}, {}};
    // Without SECRET_SEARCH_ALL libsecret returns at most one match, an unlocked one by
    // preference. NotFound stands when the list is empty or its item has no secret.
    for (GList* i = items; i; i = i->next) {
        auto* item = static_cast<SecretItem*>(i->data);
        if (secret_item_get_locked(item)) {
            answer.kind = KeyringAnswer::Locked;
            continue;
        }
        SecretValue* value = secret_item_get_secret(item);
        if (!value) continue;
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        // The bytes are copied by their length before the value that owns them is released.
        answer = {KeyringAnswer::Done, std::string(bytes, length), {}};
        secret_value_unref(value);
        break;
    }
    g_list_free_full(items, g_object_unref);
    return answer;
}

KeyringAnswer RemovePassword(const std::string& account, int timeoutSeconds) {
    Watch watch(timeoutSeconds);
    KeyringAnswer answer;
    SecretService* service = Connect(watch, answer);
    if (!service) return answer;
    Attributes attributes;
    attributes.add("account", account);
    GError* error = nullptr;
    // A locked item is not removed (and not unlocked to be): say so rather than nothing.
    GList* items = secret_service_search_sync(service, AccountSchema(), attributes.table, SECRET_SEARCH_ALL,
                                              watch.cancellable(), &error);
    g_object_unref(service);
    if (error) return Failure(watch, error, "Suche");
    bool locked = false;
    // One locked item is enough to stop here: of three matches with one locked, none is deleted
    // and the answer is Locked.
    for (GList* i = items; i; i = i->next) locked = locked || secret_item_get_locked(static_cast<SecretItem*>(i->data));
    const bool any = items != nullptr;
    g_list_free_full(items, g_object_unref);
    if (locked)
        return {KeyringAnswer::Locked,
                {},
                "Schlüsselbund gesperrt; nach dem Entsperren \"secret-tool clear application gedenkor account " +
                    account + "\"."};
    if (!any) return {KeyringAnswer::NotFound, {}, {}};
    const gboolean removed =
        secret_password_clearv_sync(AccountSchema(), attributes.table, watch.cancellable(), &error);
    if (error) return Failure(watch, error, "Löschen");
    // FALSE without an error means the deletion matched nothing, for instance because the secrets
    // disappeared after the search.
    return {removed ? KeyringAnswer::Done : KeyringAnswer::NotFound, {}, {}};
}
