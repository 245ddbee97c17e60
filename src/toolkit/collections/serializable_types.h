// Plain shapes that data files and scenes carry: a key with a value, a list that may be absent, an
// enumeration value kept with its text, a mask with its value texts, one value per platform. JSON keys are
// the field names.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Orvo::CommonToolkit::Serialization {

// Plain structs that nlohmann::json reads and writes through the to_json and from_json templates
// below, which it finds by argument-dependent lookup because they share this namespace. Reading
// fills an existing object field by field, and get<T>() default-constructs that object first.
// Fields read with at() are required and a missing one throws, while the list data, the
// enumeration text and the mask texts may be missing and then read as absent or empty.
template <typename Key, typename Value>
struct SerializableKeyValuePair {
    Key key{};
    Value value{};

    void SetValue(Value newValue) { value = std::move(newValue); }

    friend bool operator==(const SerializableKeyValuePair&, const SerializableKeyValuePair&) = default;
};

template <typename Value>
struct StringValuePair : SerializableKeyValuePair<std::string, Value> {};

template <typename Element>
struct SerializableList {
    std::optional<std::vector<Element>> data;

    // 0 when there is no data.
    int Count() const { return data ? static_cast<int>(data->size()) : 0; }
    // Index 0 .. Count() - 1; throws std::out_of_range otherwise, also without data.
    Element& operator[](int index) { return Checked(index); }
    // Casts const away only to share the bounds check; Checked changes nothing, and the result is
    // const again for the caller.
    const Element& operator[](int index) const { return const_cast<SerializableList&>(*this).Checked(index); }

    // Walks the elements in order; nothing without data.
    Element* begin() { return data ? data->data() : nullptr; }
    // Without data both ends are null, and for an empty vector they are equal, so a range-for runs
    // zero times in either case.
    Element* end() { return data ? data->data() + data->size() : nullptr; }
    const Element* begin() const { return data ? data->data() : nullptr; }
    const Element* end() const { return data ? data->data() + data->size() : nullptr; }

    friend bool operator==(const SerializableList&, const SerializableList&) = default;

private:
    Element& Checked(int index) {
        // The negative test must come before the cast to std::size_t, which would turn -1 into a
        // huge index.
        if (!data || index < 0 || index >= Count()) throw std::out_of_range("SerializableList index is out of range");
        return (*data)[static_cast<std::size_t>(index)];
    }
};

template <typename Enumeration>
struct SerializableEnum {
    Enumeration value{};
    std::string text;
};

// No field uses Enumeration; it only makes masks over different enumerations distinct types.
template <typename Enumeration>
struct SerializableMaskEnum {
    int value = 0;
    std::vector<std::string> texts;
};

template <typename Value>
struct PlatformVariable {
    Value android{};
    Value iOS{};
    Value webGL{};
    Value macOS{};
    Value windows{};
};

template <typename Key, typename Value>
void to_json(nlohmann::json& json, const SerializableKeyValuePair<Key, Value>& pair) {
    json = nlohmann::json{{"key", pair.key}, {"value", pair.value}};
}
template <typename Key, typename Value>
void from_json(const nlohmann::json& json, SerializableKeyValuePair<Key, Value>& pair) {
    json.at("key").get_to(pair.key);
    json.at("value").get_to(pair.value);
}

template <typename Value>
void to_json(nlohmann::json& json, const StringValuePair<Value>& pair) {
    // The cast selects the base overload. Without it the call would pick this same function again
    // and recurse without end.
    to_json(json, static_cast<const SerializableKeyValuePair<std::string, Value>&>(pair));
}
template <typename Value>
void from_json(const nlohmann::json& json, StringValuePair<Value>& pair) {
    from_json(json, static_cast<SerializableKeyValuePair<std::string, Value>&>(pair));
}

// An absent list is written as null and a null or missing "data" reads as absent.
template <typename Element>
void to_json(nlohmann::json& json, const SerializableList<Element>& list) {
    // Keeps absent and empty apart: no data gives {"data": null}, an empty vector gives {"data":
    // []}. Both branches are built as json because the conditional needs one common type.
    json = nlohmann::json{{"data", list.data ? nlohmann::json(*list.data) : nlohmann::json(nullptr)}};
}
template <typename Element>
void from_json(const nlohmann::json& json, SerializableList<Element>& list) {
    // Uses find instead of at() so that a missing key is no error. Data that is present but is no
    // array of Element still throws in get.
    const auto found = json.find("data");
    if (found == json.end() || found->is_null()) list.data.reset();
    else list.data = found->template get<std::vector<Element>>();
}

template <typename Enumeration>
void to_json(nlohmann::json& json, const SerializableEnum<Enumeration>& shape) {
    json = nlohmann::json{{"value", static_cast<long long>(shape.value)}, {"text", shape.text}};
}
template <typename Enumeration>
void from_json(const nlohmann::json& json, SerializableEnum<Enumeration>& shape) {
    // The number alone decides the value. It is not checked against the declared enumerators or
    // against the text, so renumbering an enumeration changes what stored data means.
    shape.value = static_cast<Enumeration>(json.at("value").get<long long>());
    // The default covers a missing key only; a "text" that is null or a number throws.
    shape.text = json.value("text", std::string());
}

template <typename Enumeration>
void to_json(nlohmann::json& json, const SerializableMaskEnum<Enumeration>& shape) {
    json = nlohmann::json{{"value", shape.value}, {"texts", shape.texts}};
}
template <typename Enumeration>
void from_json(const nlohmann::json& json, SerializableMaskEnum<Enumeration>& shape) {
    json.at("value").get_to(shape.value);
    shape.texts = json.value("texts", std::vector<std::string>());
}

template <typename Value>
void to_json(nlohmann::json& json, const PlatformVariable<Value>& variable) {
    json = nlohmann::json{{"android", variable.android}, {"iOS", variable.iOS}, {"webGL", variable.webGL},
                          {"macOS", variable.macOS}, {"windows", variable.windows}};
}
template <typename Value>
void from_json(const nlohmann::json& json, PlatformVariable<Value>& variable) {
    // All five keys are required, even for platforms that do not matter to the caller. When one is
    // missing, the fields read before it already hold their new values.
    json.at("android").get_to(variable.android);
    json.at("iOS").get_to(variable.iOS);
    json.at("webGL").get_to(variable.webGL);
    json.at("macOS").get_to(variable.macOS);
    json.at("windows").get_to(variable.windows);
}

}  // namespace Orvo::CommonToolkit::Serialization
