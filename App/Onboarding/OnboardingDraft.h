#pragma once

#include "SettingsWindow/LumoSettingsDraftHolder.h"

#include <functional>

// The first-run guide's draft. The guide saves the engine and the mode as they are chosen; of the draft it
// keeps only the three model fields its embedded sections edit (the on-device model, the custom endpoints and
// the default language model), each edit at once, through the application's own settings write.
//
// Once the guide is finished or skipped the draft keeps nothing more: a model download that ends later must
// not write into settings the user has moved on from.
class OnboardingDraft : public LumoSettingsDraftHolder {
    Q_OBJECT
public:
    using KeepModelFields = std::function<void(const LumoSettingsDraft&)>;

    OnboardingDraft(KeepModelFields keep, QObject* parent = nullptr);

    // The stored settings as they are now: shown, not written back.
    void follow(const LumoSettingsDraft& stored);
    void close();
    bool isClosed() const { return m_closed; }

protected:
    void draftEdited() override;

private:
    KeepModelFields m_keep;
    bool m_closed = false;
};
