#pragma once

#include "base/JsonMapper.h"
#include "net/BaseModel.h"
#include "net/WithDrawResponse.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// How a game-server reply body becomes a typed record, each step checked: the Base64 and AES
/// layer of an encrypted reply, the JSON text, the envelope, the payload's fields and their ranges.
/// A reply that fails a step is refused whole, with the reason in `error`; a value out of range that its
/// record can do without is dropped alone.
class HttpReply
{
  public:
    using Json = base::JsonMapper::Json;

    /// A payload the caller does not read: success is the envelope's code alone.
    struct Ignored
    {
    };

    /// The text of an encrypted body; nothing when it is not Base64 or not AES under the settings' key.
    static std::optional<std::string> Open(std::string_view body, std::string &error);

    /// Reads the envelope `Model` (BaseModel<T> or WithDrawResponse<T>) from `text`. With code 200 the
    /// payload is read into `model.data` as well. False when the text is not a JSON envelope or the
    /// payload of a 200 reply is missing, of the wrong shape or out of range; any other code is
    /// true with that code in `model.code`.
    template <class Model> static bool Read(std::string_view text, Model &model, std::string &error)
    {
        Envelope envelope;
        if (!ReadEnvelope(text, model.code, model.msg, envelope, error))
        {
            return false;
        }
        if (model.code != 200)
        {
            return true;
        }
        try
        {
            model.data = Payload(envelope, static_cast<decltype(model.data) *>(nullptr));
        }
        catch (const base::JsonMapper::Error &wrong)
        {
            error = std::string("data of the wrong shape: ") + wrong.what();
            return false;
        }
        DropOutOfRange(model.data);
        error = OutOfRange(model.data);
        return error.empty();
    }

  private:
    /// A parsed reply, held apart so that callers need not see the JSON library.
    class Envelope
    {
      public:
        Envelope();
        ~Envelope();
        Envelope(const Envelope &) = delete;
        Envelope &operator=(const Envelope &) = delete;

        /// The envelope's "data", or throws base::JsonMapper::Error when it is missing.
        const Json &Data() const;
        /// The items of the list under "data"; none when there is no list.
        std::vector<const Json *> DataItems() const;

      private:
        friend class HttpReply;
        std::unique_ptr<Json> m_json;
    };

    static bool ReadEnvelope(std::string_view text, std::int32_t &code, std::string &msg, Envelope &envelope,
                             std::string &error);

    template <class T> static T Payload(const Envelope &envelope, T *)
    {
        return T::FromJson(envelope.Data());
    }
    template <class T> static std::vector<T> Payload(const Envelope &envelope, std::vector<T> *)
    {
        // A missing list is an empty one.
        std::vector<T> items;
        for (const Json *item : envelope.DataItems())
        {
            items.push_back(T::FromJson(*item));
        }
        return items;
    }
    static Ignored Payload(const Envelope &, Ignored *)
    {
        return {};
    }

    /// A record that can do without some of its values drops those out of range (each with a log line) and is
    /// used for the rest.
    template <class T> static void DropOutOfRange(T &record)
    {
        if constexpr (requires { record.DropOutOfRange(); })
        {
            for (const std::string &dropped : record.DropOutOfRange())
            {
                LogDropped(dropped);
            }
        }
    }
    static void LogDropped(const std::string &what);

    template <class T> static std::string OutOfRange(const T &record)
    {
        if constexpr (requires { record.OutOfRange(); })
        {
            return record.OutOfRange();
        }
        else
        {
            return "";
        }
    }
};
