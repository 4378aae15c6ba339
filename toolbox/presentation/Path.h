#pragma once
// ---------------------------------------------------------------------------
// Path: the base of sampled curves: points with tangents and normals (world
// space) and a version that counts changes from 0 to MAX_VERSION and wraps
// to 0. Consumers (WireGenerator) follow the version, so a path must call
// IncrementVersion() on every change of its samples.
// ---------------------------------------------------------------------------
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace ostrane::toolbox::procgenutility {

class Path : public engine::Component {
public:
    static constexpr int MAX_VERSION = 1000;

    int m_version = 0;
    std::vector<glm::vec3> points, tangents, normals;

    int version() const { return m_version; }
    void version(int value) { m_version = value > MAX_VERSION ? 0 : value; }

    virtual glm::vec3 GetPoint(int index) { return At(points, index); }
    virtual glm::vec3 GetNormal(int index) { return At(normals, index); }
    virtual glm::vec3 GetTangent(int index) { return At(tangents, index); }
    virtual bool ready() = 0;
    virtual int pointCount() = 0;
    virtual void IncrementVersion() { m_version = m_version >= MAX_VERSION ? 0 : m_version + 1; }

protected:
    static glm::vec3 At(const std::vector<glm::vec3>& v, int index) {
        return index >= 0 && static_cast<std::size_t>(index) < v.size() ? v[static_cast<std::size_t>(index)] : glm::vec3(0.0f);
    }
};

} // namespace ostrane::toolbox::procgenutility
