/*
 * Moves sprite decoding to one background thread fed by a mutex-guarded queue of weak references.
 * Add and AddAll fill the queue and wake Run, which pops a sprite, decodes it with the mutex
 * released and signals when the queue is empty. Wait sleeps until the queue is empty and no decode
 * is under way; the destructor drops what is queued and joins the thread.
 */
#include "engine/render/SpriteDecoder.h"

#include "engine/Resources.h"
#include "engine/Sprite.h"

#include <algorithm>
#include <set>
#include <string>
#include <system_error>

namespace engine
{

SpriteDecoder::SpriteDecoder() = default;

SpriteDecoder::~SpriteDecoder()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
    {
        m_thread.join();
    }
}

void SpriteDecoder::Add(const std::vector<std::shared_ptr<Sprite>> &sprites)
{
    {
        const std::lock_guard lock(m_mutex);
        for (const auto &sprite : sprites)
        {
            if (sprite)
            {
                m_queue.emplace_back(sprite);
            }
        }
        // The thread starts with the first real sprite, so a list of nulls starts none. Testing
        // under the lock keeps two callers from both starting one.
        if (!m_thread.joinable() && !m_queue.empty())
        {
            m_thread = std::thread([this] { Run(); });
        }
    }
    m_wake.notify_one();
}

std::size_t SpriteDecoder::AddAll(Resources &resources)
{
    std::set<std::string> paths;
    for (const std::filesystem::path &root : resources.GetRoots())
    {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        {
            const std::filesystem::path &file = it->path();
            const auto extensions = Sprite::Extensions();
            if (!it->is_regular_file(ec) ||
                std::find(extensions.begin(), extensions.end(), file.extension().string()) == extensions.end())
            {
                continue;
            }
            // A file "ui/a.png" under a root becomes "ui/a", so files that differ only in root or
            // extension load once.
            paths.insert(std::filesystem::relative(file, root, ec).replace_extension().generic_string());
        }
    }
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (const std::string &path : paths)
    {
        if (auto sprite = resources.Load<Sprite>(path))
        {
            sprites.push_back(std::move(sprite));
        }
    }
    Add(sprites);
    return sprites.size();
}

void SpriteDecoder::Wait()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void SpriteDecoder::Run()
{
    std::unique_lock lock(m_mutex);
    while (true)
    {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
        {
            break;
        }
        // Holding the shared pointer keeps the sprite alive through the unlocked decode.
        const std::shared_ptr<Sprite> sprite = m_queue.front().lock();
        m_queue.pop_front();
        // Set before unlocking; otherwise Wait could see an empty queue while the last sprite is
        // still decoding.
        m_busy = true;
        lock.unlock();
        if (sprite)
        {
            sprite->DecodeAhead();
        }
        lock.lock();
        m_busy = false;
        if (m_queue.empty())
        {
            m_idle.notify_all();
        }
    }
    m_busy = false;
    m_idle.notify_all();
}

} // namespace engine
