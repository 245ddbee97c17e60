// Renders frames of a simulation script to PNG files, to look at what the pose model will see.
//   kinetra_simulation_render SCRIPT.json OUTPUT_FOLDER [FRAME...]   (no frames: every 10th)
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "testing/simulation/png_export.h"
#include "testing/simulation/simulation.h"

int main(const int argumentCount, char** arguments) {
    using namespace Kinetra::Testing::Simulation;
    if (argumentCount < 3) {
        std::cerr << "usage: kinetra_simulation_render SCRIPT.json OUTPUT_FOLDER [FRAME...]\n";
        return 2;
    }
    try {
        Simulation simulation(LoadScript(arguments[1]));
        const std::filesystem::path folder = arguments[2];
        std::filesystem::create_directories(folder);
        std::vector<int> frames;
        for (int argument = 3; argument < argumentCount; ++argument) frames.push_back(std::stoi(arguments[argument]));
        if (frames.empty()) {
            for (int index = 0; index < simulation.FrameCount(); index += 10) frames.push_back(index);
        }
        SimulatedFrame frame;
        for (const int index : frames) {
            simulation.RenderFrame(index, frame);
            const std::filesystem::path file = folder / ("frame-" + std::to_string(index) + ".png");
            if (!SavePng(frame.image, file)) return 1;
            std::cout << file.string() << "\n";
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
