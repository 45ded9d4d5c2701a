/*
 * Turns a sound file into a mixer chunk in two stages. LoadFile looks at no more than the first 12
 * bytes; the first GetChunk, which GetLength also goes through, does the rest and keeps the
 * outcome, success or failure, in mutable members. On the dummy driver GetChunk first tries
 * PlaySilently, which takes the length from the WAV header, and decodes for real when that returns
 * false.
 */
#include "engine/audio/AudioClip.h"

#include "engine/Log.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerLibrary.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <utility>

namespace engine
{

namespace
{

/// The file starts as a RIFF/WAVE, Ogg or MPEG (ID3 tag or frame sync) stream does.
bool LooksLikeSound(const std::filesystem::path &file)
{
    std::array<unsigned char, 12> head{};
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char *>(head.data()), static_cast<std::streamsize>(head.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    const auto starts = [&](std::size_t at, const char *magic)
    {
        const std::size_t length = std::strlen(magic);
        // `got` is checked first, so a file too short for the magic does not match and memcmp
        // stays within the bytes read.
        return got >= at + length && std::memcmp(&head[at], magic, length) == 0;
    };
    // An MPEG frame starts with eleven set bits: 0xFF, then a byte whose top three bits are set.
    // 0xFB passes, since 0xFB & 0xE0 is 0xE0.
    return (starts(0, "RIFF") && starts(8, "WAVE")) || starts(0, "OggS") || starts(0, "ID3") ||
           (got >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0);
}

/// Sample frames and rate of a PCM WAV file, read from its header; nullopt for anything else.
std::optional<std::pair<std::uint64_t, std::uint32_t>> WavFrames(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char *>(riff), sizeof(riff)) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
    {
        return std::nullopt;
    }
    // WAV numbers are little-endian and are put together byte by byte, whatever the host's order:
    // 44 AC 00 00 gives 0xAC44, which is 44100.
    const auto le16 = [](const unsigned char *b) { return static_cast<std::uint32_t>(b[0] | (b[1] << 8)); };
    const auto le32 = [&](const unsigned char *b) { return le16(b) | (le16(b + 2) << 16); };
    std::uint32_t rate = 0;
    std::uint32_t blockAlign = 0;
    unsigned char chunk[8];
    while (in.read(reinterpret_cast<char *>(chunk), sizeof(chunk)))
    {
        const std::uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            unsigned char fmt[16];
            if (size < sizeof(fmt) || !in.read(reinterpret_cast<char *>(fmt), sizeof(fmt)) || le16(fmt) != 1)
            {
                return std::nullopt; // not plain PCM: only a decoder knows its length
            }
            rate = le32(fmt + 4);
            blockAlign = le16(fmt + 12);
            // Skips what is left of the chunk plus the pad byte that follows an odd size. A size
            // of 18 leaves 2 bytes to skip after the 16 read.
            in.seekg(static_cast<std::streamoff>(size - sizeof(fmt) + (size & 1)), std::ios::cur);
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (rate == 0 || blockAlign == 0)
            {
                return std::nullopt;
            }
            // blockAlign is the bytes of one frame over all channels: 176400 bytes at 4 per frame
            // are 44100 frames.
            return std::make_pair(std::uint64_t{size} / blockAlign, rate);
        }
        else
        {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
    }
    return std::nullopt;
}

} // namespace

AudioClip::AudioClip(std::string path, std::filesystem::path file) : Asset(std::move(path)), m_file(std::move(file))
{
}

AudioClip::~AudioClip()
{
    // The chunk goes before m_silence, because a silent chunk points into that buffer and does not
    // own it.
    if (m_chunk != nullptr)
    {
        MixerLibrary::Get()->FreeChunk(m_chunk); // a chunk exists only once the mixer opened
    }
    std::free(m_silence);
}

float AudioClip::GetLength() const
{
    // Called for its side effect of filling m_length, which stays 0 when there is no chunk.
    GetChunk();
    return m_length;
}

Mix_Chunk *AudioClip::GetChunk() const
{
    if (m_chunk != nullptr || m_decodeFailed)
    {
        return m_chunk;
    }
    // Decoding converts to the device's format, so the mixer must be open first.
    const AudioSystem &audio = AudioSystem::Get();
    if (!audio.IsOpen())
    {
        Log::Warning("cannot load " + m_file.string() + ": audio is closed");
        // Closed audio is remembered like a failed decode, so later calls return null without
        // trying or warning again.
        m_decodeFailed = true;
        return nullptr;
    }
    if (audio.GetDriverName() == "dummy" && PlaySilently(audio))
    {
        return m_chunk;
    }
    m_chunk = MixerLibrary::Get()->LoadWAV(m_file.string().c_str());
    if (m_chunk == nullptr)
    {
        Log::Warning("cannot decode " + m_file.string() + ": " + Mix_GetError());
        m_decodeFailed = true;
        return nullptr;
    }
    // Comes after m_chunk is set, since GetMemoryBytes counts the samples only through it.
    MemoryChanged();
    // Bytes over bytes per second: 352800 bytes at 4 per frame and 44100 Hz last 2 seconds.
    m_length =
        audio.GetFrameBytes() > 0 && audio.GetFrequency() > 0
            ? static_cast<float>(m_chunk->alen) / static_cast<float>(audio.GetFrameBytes() * audio.GetFrequency())
            : 0.0f;
    return m_chunk;
}

// A false return leaves the members untouched, so GetChunk can go on to decode the file.
bool AudioClip::PlaySilently(const AudioSystem &audio) const
{
    // The dummy driver plays every sound into nothing: silence of the sound's length sounds the same,
    // keeps each voice playing as long, and needs no decoding. The zeroed pages are never written.
    const auto frames = WavFrames(m_file);
    if (!frames || audio.GetFrameBytes() <= 0 || audio.GetFrequency() <= 0)
    {
        return false;
    }
    // Rescales the count to the device's rate, multiplying first to keep precision: 22050 frames
    // at 22050 Hz become 44100 on a 44100 Hz device, or 176400 bytes at 4 per frame.
    const std::uint64_t deviceFrames =
        frames->first * static_cast<std::uint64_t>(audio.GetFrequency()) / frames->second;
    const std::uint64_t bytes = deviceFrames * static_cast<std::uint64_t>(audio.GetFrameBytes());
    // The chunk's length is a Uint32, so a longer sound cannot be held this way.
    if (bytes == 0 || bytes > std::numeric_limits<Uint32>::max())
    {
        return false;
    }
    void *silence = std::calloc(static_cast<std::size_t>(bytes), 1);
    if (silence == nullptr)
    {
        return false;
    }
    m_chunk = MixerLibrary::Get()->QuickLoadRaw(static_cast<Uint8 *>(silence), static_cast<Uint32>(bytes));
    if (m_chunk == nullptr)
    {
        std::free(silence);
        return false;
    }
    // Ownership passes to the clip only now; on the failure path above the buffer is freed at
    // once.
    m_silence = silence;
    MemoryChanged();
    m_length = static_cast<float>(deviceFrames) / static_cast<float>(audio.GetFrequency());
    return true;
}

std::size_t AudioClip::GetMemoryBytes() const
{
    const std::size_t header = Asset::GetMemoryBytes() + m_file.native().size();
    return m_chunk != nullptr ? header + m_chunk->alen : header;
}

std::span<const char *const> AudioClip::Extensions()
{
    static const char *const extensions[] = {".wav", ".ogg", ".mp3"};
    return extensions;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path &file, const std::string &path)
{
    if (!LooksLikeSound(file))
    {
        Log::Warning("cannot decode " + file.string() + ": not a sound file");
        return nullptr;
    }
    return std::make_shared<AudioClip>(path, file);
}

} // namespace engine
