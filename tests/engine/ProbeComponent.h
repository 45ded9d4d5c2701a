/*
 * Turns the engine's lifecycle calls into text entries such as "probe.Awake" that a test can
 * compare in order, and counts the calls that repeat. Several probes may share one journal, told
 * apart by their labels. Fixed and late updates are counted but not journalled, and of the plain
 * updates just the first is journalled.
 */
#pragma once

#include "engine/Component.h"

#include <string>
#include <vector>

namespace testing_support
{

/// Records every lifecycle hook it receives, in order, into a shared journal.
class ProbeComponent : public engine::Component
{
  public:
    explicit ProbeComponent(std::vector<std::string> *journal = nullptr, std::string label = "probe")
        : m_journal(journal), m_label(std::move(label))
    {
    }

    int updates = 0;
    int fixedUpdates = 0;
    int lateUpdates = 0;
    int starts = 0;
    std::function<void(ProbeComponent &)> onUpdate;

  protected:
    void Awake() override
    {
        Record("Awake");
    }
    void OnEnable() override
    {
        Record("OnEnable");
    }
    void Start() override
    {
        ++starts;
        Record("Start");
    }
    void FixedUpdate() override
    {
        ++fixedUpdates;
    }
    void Update() override
    {
        // The count goes up before the callback runs, so the callback sees 1 in its first call.
        if (updates++ == 0)
        {
            Record("Update");
        }
        if (onUpdate)
        {
            onUpdate(*this);
        }
    }
    void LateUpdate() override
    {
        ++lateUpdates;
    }
    void OnDisable() override
    {
        Record("OnDisable");
    }
    void OnDestroy() override
    {
        Record("OnDestroy");
    }
    void OnApplicationPause(bool paused) override
    {
        Record(paused ? "Pause" : "Resume");
    }
    void OnApplicationQuit() override
    {
        Record("Quit");
    }

  private:
    void Record(const char *hook)
    {
        if (m_journal != nullptr)
        {
            m_journal->push_back(m_label + "." + hook);
        }
    }

    // Not owned: it has to outlive the component, whose last hooks still write to it. Null turns
    // the journal off.
    std::vector<std::string> *m_journal;
    std::string m_label;
};

} // namespace testing_support
