/*
 * Gathers error lines from the engine log and shows them on a label. Awake subscribes a listener
 * that adds to a shared Buffer under its mutex, from whichever thread logs. Update copies text and
 * count out under the same mutex, then sets the label, the content's height and whether the first
 * child is active. ShowHide only moves that child, so the two ways of hiding do not undo each
 * other.
 */
#include "core/debugBats.h"

#include "engine/Node.h"
#include "engine/TemplateReader.h"

namespace
{
debugBats *&InstanceSlot()
{
    // The destructor clears it: the component dies with its engine.
    static debugBats *instance = nullptr;
    return instance;
}
} // namespace

debugBats::debugBats()
{
    if (InstanceSlot() == nullptr)
    {
        InstanceSlot() = this;
    }
}

debugBats::~debugBats()
{
    Unsubscribe();
    if (InstanceSlot() == this)
    {
        InstanceSlot() = nullptr;
    }
}

debugBats *debugBats::Instance()
{
    return InstanceSlot();
}

void debugBats::Deserialize(engine::TemplateReader &reader)
{
    reader.ReadRef("logText", logText);
    reader.ReadRef("content", content);
}

void debugBats::Awake()
{
    ExposeOperation("ShowHide", [this] { ShowHide(); });
    m_listener = engine::Log::Subscribe(
        [weak = std::weak_ptr<Buffer>(m_buffer)](engine::LogLevel level, const std::string &message)
        {
            if (level != engine::LogLevel::Error)
            {
                return;
            }
            if (const auto buffer = weak.lock())
            {
                buffer->Add("<color=#FF0000>" + message + "</color>");
            }
        });
}

void debugBats::OnDestroy()
{
    Unsubscribe();
}

void debugBats::Unsubscribe()
{
    // An id of 0 means not subscribed. OnDestroy and the destructor both come here, and clearing
    // the id makes the second call do nothing.
    if (m_listener != 0)
    {
        engine::Log::Unsubscribe(m_listener);
        m_listener = 0;
    }
}

void debugBats::Buffer::Add(const std::string &str)
{
    std::lock_guard lock(mutex);
    // Numbering starts at 0: the first line "x" is stored as "0:x" and count becomes 1.
    MyStrBulder += std::to_string(count) + ":" + str + "\n";
    ++count;
}

void debugBats::AddText(const std::string &str)
{
    m_buffer->Add(str);
}

int debugBats::GetCount() const
{
    std::lock_guard lock(m_buffer->mutex);
    return m_buffer->count;
}

std::string debugBats::GetBuffer() const
{
    std::lock_guard lock(m_buffer->mutex);
    return m_buffer->MyStrBulder;
}

void debugBats::Update()
{
    std::string text;
    int lines = 0;
    {
        // The lock ends before the engine calls below, so a logging thread never waits for the
        // label.
        std::lock_guard lock(m_buffer->mutex);
        text = m_buffer->MyStrBulder;
        lines = m_buffer->count;
    }
    if (auto *label = logText.Get())
    {
        label->SetText(std::move(text));
    }
    if (auto *rect = content.Get())
    {
        rect->SetSizeDelta({200.0f, static_cast<float>(lines) * 23.5f});
    }
    // An empty console is only a dark box over the game: it appears with its first error line.
    if (engine::Node *first = GetNode().GetChild(0))
    {
        first->SetActive(lines > 0);
    }
}

void debugBats::ShowHide()
{
    isShow = !isShow;
    if (engine::Node *first = GetNode().GetChild(0))
    {
        // isShow is true while the console is moved away.
        first->SetLocalPosition(isShow ? engine::Vec3{-9990.0f, 0.0f, 0.0f} : engine::Vec3{});
    }
}
