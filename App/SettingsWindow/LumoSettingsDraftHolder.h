#pragma once

#include "Settings/LumoAppSettings.h"

#include <QObject>

#include <functional>

// The one settings draft a window edits, shared by all its pages and by the sections it embeds. Every edit
// goes through edit() or setDraft(); the draft is compared by value, so an edit that leaves it as it was
// (re-picking the value a control already shows) is no change at all. After each real change the holder
// hands the new draft to its owner's rule for keeping it (draftEdited: the settings window stores the whole
// record at once, the first-run guide writes a few fields through the application), then tells the controls
// with draftChanged().
//
// Sections never save and keep no copy: they read draft() when they draw and follow draftChanged().
class LumoSettingsDraftHolder : public QObject {
    Q_OBJECT
public:
    const LumoSettingsDraft& draft() const { return m_draft; }

    // Applies `change` to a copy of the draft; a copy that differs becomes the draft. Returns whether it did.
    bool edit(const std::function<void(LumoSettingsDraft&)>& change);
    bool setDraft(const LumoSettingsDraft& draft);

Q_SIGNALS:
    // The draft differs from what it was: after an edit (and its keeping) or a replacement from outside.
    void draftChanged();

protected:
    explicit LumoSettingsDraftHolder(LumoSettingsDraft initial, QObject* parent = nullptr);

    // The owner's rule for keeping an edit; called once for each edit that changed the draft.
    virtual void draftEdited() = 0;
    // Puts a draft in place that did not come from an edit (the stored settings changed elsewhere): the
    // controls follow it, nothing is kept.
    void replaceDraft(const LumoSettingsDraft& draft);

private:
    LumoSettingsDraft m_draft;
};
