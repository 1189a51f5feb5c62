#pragma once

#include <QCoro/QCoroTask>

// Carries the user's data over from the product's former names (the word "murel" where the current names say
// "lumo"): the preferences, the keyring items, the data folder, the dot-folders and the Zizive cache. It
// copies or moves only what is missing under the current names and never deletes or replaces anything that
// exists there; the one exception is an empty current data folder (or a lone file in its place), which gives
// way to the former folder. Runs at every start until the first five steps have all succeeded once.
namespace LumoMigration {
// On the main thread, before the settings are first loaded: every step but the keyring's is done when the
// call returns, and the task then waits for the keyring's step off the main thread, so that nothing of the
// start waits for the keyring. A key that step copies is announced as a changed key (the credentials-changed
// notification). Never fails and reports nothing: a step that cannot finish is simply tried again at the
// next start.
[[nodiscard]] QCoro::Task<void> runIfNeeded();
} // namespace LumoMigration
