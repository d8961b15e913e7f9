#pragma once

#include <nlohmann/json.hpp>

class MasterSubject;

// Every observable value of a subject session under its own name: enumerations by name, records as
// objects of their fields, an absent value as null, the audio-level history as {"count","last"}.
nlohmann::ordered_json subjectStateJson(const MasterSubject& subject);
