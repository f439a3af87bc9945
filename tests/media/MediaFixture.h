#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Color.h"

// A fresh folder on the search path for files a test writes, and the log lines caught meanwhile.
class MediaTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return _dir + name; }
    void writeText(const std::string& name, const std::string& text) const;
    // A PNG of the given size, each pixel coloured by the function.
    void writePng(const std::string& name, int width, int height,
                  engine::Color4B (*colourAt)(int x, int y)) const;
    void writeSolidPng(const std::string& name, int width, int height, engine::Color4B colour) const;
    int countLogLines(const std::string& part) const;

    std::vector<std::string> _log;

private:
    std::string _dir;
};

// Colour of one pixel of an RGBA32 surface; y counts from the top row.
engine::Color4B pixelAt(SDL_Surface* surface, int x, int y);
