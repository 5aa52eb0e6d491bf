#pragma once
// Bakes a component's labels, surface textures, volume-structure fill and height cut into a
// copy of its mesh, held in the component's preprocessed shape with the switches it was
// made with, so that an unchanged request reuses it.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "model/projectmodel/assembly/Shape.h"
#include "model/projectmodel/assembly/VolumeStructure.h"

class IProgressDelegate;
class MMTransform;
class MStlBase;
class MStlCloner;
class MStlTexture;
class MStlTextureOperatorCreateLabelStl;

namespace HvnAM {

class AssemblyComponent;
class Label;

// One surface texture as the displacement gets it.
struct TextureDisplacementItem {
    MStlTexture* texture = nullptr;
    int32_t dispWhite = 0;
    int32_t dispBlack = 0;
    int32_t maxError = 0;
};

// The texture displacement, filled at start-up once it is built: displaces `source` into
// `result` by the items. Empty: the result is a plain copy of the source.
using TextureDisplacementRunner =
    std::function<bool(MStlBase* source, MStlBase* result, const std::vector<TextureDisplacementItem>& items)>;
void SetTextureDisplacementRunner(TextureDisplacementRunner runner);
bool HasTextureDisplacementRunner();

// Result codes of a run: done, or stopped by a cancel request (the boolean's code).
constexpr int kPreprocessDone = 0;
constexpr int kPreprocessCancelled = 2;

// One run of the pipeline.
struct PreprocessWork {
    AssemblyComponent* component = nullptr;
    // The working copy made by the preparation (none when the component's mesh serves).
    std::unique_ptr<Shape> working;
    Shape* target = nullptr;
    ShapePreprocessedProperties properties;
    bool produced = false;
    // Receives one instance of the unit cell per filled cell (may be null).
    ShapeInstances* renderShapes = nullptr;
    // Places the working copy (may be null).
    const MMTransform* transform = nullptr;
    // Counts the runs that reached the pipeline's steps (for tests).
    int* runCounter = nullptr;
    // The copies made on the way, kept for the run so that textures map onto each copy.
    std::vector<std::unique_ptr<MStlCloner>> cloners;
    // Hears one step per stage with work; the booleans report to it nested. A cancel stops
    // the run with `code` = kPreprocessCancelled and the target part-made.
    boost::shared_ptr<IProgressDelegate> progress;
    int code = kPreprocessDone;
    // Draws the random node moves of a trimmed structure (null: the process-wide one).
    StructureRandom* random = nullptr;

    PreprocessWork();
    ~PreprocessWork();
};

// The pipeline on a work record; whether it produced a mesh in the target.
bool RunShapePreprocessing(PreprocessWork& work);

// Makes the component's preprocessed shape for the switches unless the stored one was made
// with equal switches and the component has not changed since. Without a result the
// preprocessed shape shows the component's own mesh. The number of pipeline runs goes to
// `runCounter` when given. A cancelled run (kPreprocessCancelled) leaves the stored shape
// as it was; the caller owns any undo step.
int PreprocessComponent(AssemblyComponent& component, const ShapePreprocessedProperties& properties,
                        int* runCounter = nullptr, const boost::shared_ptr<IProgressDelegate>& progress = {});

// Moves the nodes of the mesh's structure graph (the end points of its graph edges, first
// met first, each with its edge count) by VolumeStructure::RandomizeNodes; the mesh's
// normals and box follow. The number of nodes visited.
size_t RandomizeStructureGraph(MStlBase& mesh, const int32_t (&minimum)[3], const int32_t (&maximum)[3],
                               StructureRandom& random);

// The largest displacement of the component's surface textures (0 without any).
int32_t LargestTextureDisplacement(const AssemblyComponent& component);

// The label's texture, font, styles, edge length and extents (smaller, larger) on the text
// operator writing into `mesh`; text and sizes are the caller's.
void SetUpLabelOperator(MStlTextureOperatorCreateLabelStl& op, const Label& label, MStlBase* mesh);

// Mesh coordinate to length and back under the process-wide mesh scale.
double CoordinateToLength(int32_t value);
int32_t LengthToCoordinate(double length);

} // namespace HvnAM
