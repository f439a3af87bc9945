/*
 * Turns each value into text, enciphers it and keeps it under its plain key in the engine's user
 * settings. The bool, int and float setters go through setString and their getters through
 * getString, so the cipher is applied in one place.
 */
#include "Classes/Common/EncipheredSettings.h"

#include <cstdlib>

#include "Classes/CommonUtil.h"
#include "engine/platform/UserDefault.h"
#include "libs/LxLib/crypto/EncryptUtil.h"

using engine::UserDefault;

void EncipheredSettings::setString(const std::string& key, const std::string& value) {
    UserDefault* settings = UserDefault::getInstance();
    settings->setStringForKey(key.c_str(), EncryptUtil::Encrypt(value));
    settings->flush();
}

void EncipheredSettings::setBool(const std::string& key, bool value) {
    setString(key, value ? "true" : "false");
}

void EncipheredSettings::setInt(const std::string& key, int value) {
    setString(key, stringf("%d", value));
}

// %f keeps six decimals, so 0.1234567 is stored as "0.123457".
void EncipheredSettings::setFloat(const std::string& key, float value) {
    setString(key, stringf("%f", value));
}

std::string EncipheredSettings::getString(const std::string& key) {
    std::string stored = UserDefault::getInstance()->getStringForKey(key.c_str());
    return stored.empty() ? std::string() : EncryptUtil::Decrypt(stored);
}

bool EncipheredSettings::getBool(const std::string& key) {
    return getString(key) == "true";
}

int EncipheredSettings::getInt(const std::string& key) {
    // atoi gives 0 for text without leading digits, so a stored 0 and an unset key look alike.
    return std::atoi(getString(key).c_str());
}

float EncipheredSettings::getFloat(const std::string& key) {
    return static_cast<float>(std::atof(getString(key).c_str()));
}
