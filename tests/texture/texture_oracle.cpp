// The algorithm as written: a table of feature points reordered in place for
// every texel by straight insertion, with a comparison that reads the current
// pixel, visited column by column.
#include "tests/texture/texture_oracle.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "texture/random.h"

namespace brindle::oracle {
namespace {

// One generator per thread so that tests may run textures side by side; each
// thread's generator is the single-threaded one.
thread_local Vec3 t_accumulator[kTexelCount];
thread_local FeaturePoint t_points[kFeaturePointCount];
thread_local Vec3 t_colours[kFeaturePointCount];
thread_local int32_t t_current_column;
thread_local int32_t t_current_row;

Vec3 Multiply(const Vec3& a, const Vec3& b) {
    return Vec3{a.x * b.x, a.y * b.y, a.z * b.z};
}

Vec3 Add(const Vec3& a, const Vec3& b) {
    return Vec3{a.x + b.x, a.y + b.y, a.z + b.z};
}

void Normalize(Vec3& v) {
    double length = std::sqrt(((double)v.x * v.x + (double)v.y * v.y) + (double)v.z * v.z);
    double reciprocal = 1.0 / length;
    v.x = (float)(v.x * reciprocal);
    v.y = (float)(v.y * reciprocal);
    v.z = (float)(v.z * reciprocal);
}

float V(int r) {
    const float k = 3.0518509e-05f;
    return (float)(2.0 * (double)r * (double)k - 1.0);
}

int SquaredDistanceToCurrent(const FeaturePoint& p) {
    int dx = p.x - t_current_column;
    int dy = p.y - t_current_row;
    return dx * dx + dy * dy;
}

// True when `a` lies strictly farther from the current pixel than `b`.
bool Farther(const FeaturePoint& a, const FeaturePoint& b) {
    return SquaredDistanceToCurrent(a) > SquaredDistanceToCurrent(b);
}

void InsertionSort(FeaturePoint* table, int count) {
    for (int i = 1; i < count; ++i) {
        FeaturePoint moving = table[i];
        int j = i;
        while (j > 0 && Farther(table[j - 1], moving)) {
            table[j] = table[j - 1];
            --j;
        }
        table[j] = moving;
    }
}

uint8_t ToByte(float c) {
    double shifted = (double)c * 255.0 + 12582912.0;
    float rounded = (float)shifted;
    uint32_t bits;
    std::memcpy(&bits, &rounded, sizeof bits);
    return (uint8_t)(bits & 0xFF);
}

float Clamp(float c) {
    if (c < 0.0f)
        return 0.0f;
    if (c > 1.0f)
        return 1.0f;
    return c;
}

}  // namespace

TextureParameters OracleDrawParameters() {
    TextureParameters params;
    params.offset = DrawRandom() % 2 == 0;
    params.normalize = DrawRandom() % 2 == 0;
    params.metric = static_cast<Metric>(DrawRandom() % 3);
    for (int i = 0; i < 32; ++i) {
        int y = DrawRandom() & 127;
        int x = DrawRandom() & 127;
        params.points[i] = FeaturePoint{x, y};
    }
    for (int i = 0; i < 32; ++i) {
        int d1 = DrawRandom();
        int d2 = DrawRandom();
        int d3 = DrawRandom();
        params.colours[i] = Vec3{V(d3), V(d2), V(d1)};
    }
    return params;
}

void OracleSynthesize(const TextureParameters& params, Pixel* out) {
    std::memcpy(t_points, params.points, sizeof t_points);
    std::memcpy(t_colours, params.colours, sizeof t_colours);
    const int metric = static_cast<int>(params.metric);

    float minimum = 3.40282347e+38f;
    float maximum = 1.17549435e-38f;
    for (int X = 0; X < 128; ++X) {
        for (int Y = 0; Y < 128; ++Y) {
            t_current_column = X;
            t_current_row = Y;
            InsertionSort(t_points, 32);
            Vec3& A = t_accumulator[Y * 128 + X];
            A = Vec3{0.0f, 0.0f, 0.0f};
            for (int k = 0; k < 4; ++k) {
                int dx = t_points[k].x - X;
                int dy = t_points[k].y - Y;
                float s;
                if (metric == 0) {
                    s = std::sqrt((float)(dx * dx + dy * dy));
                } else if (metric == 1) {
                    s = (float)(dx * dx + dy * dy);
                } else {
                    s = (float)(std::abs(dx) + std::abs(dy));
                }
                Vec3 T = Multiply(Vec3{s, s, s}, t_colours[k]);
                A = Add(A, T);
            }
            float smallest = A.x;
            if (A.y < smallest)
                smallest = A.y;
            if (A.z < smallest)
                smallest = A.z;
            float largest = A.x;
            if (A.y > largest)
                largest = A.y;
            if (A.z > largest)
                largest = A.z;
            if (smallest < minimum)
                minimum = smallest;
            if (largest > maximum)
                maximum = largest;
        }
    }

    if (params.offset && minimum < 0.0f) {
        minimum = std::fabs(minimum);
        maximum = maximum + minimum;
    }

    for (int i = 0; i < 128 * 128; ++i) {
        Vec3 A = t_accumulator[i];
        if (params.offset) {
            A.x = A.x + minimum;
            A.y = A.y + minimum;
            A.z = A.z + minimum;
        }
        if (params.normalize) {
            Normalize(A);
        } else {
            double r = 1.0 / (double)maximum;
            A.x = (float)(A.x * r);
            A.y = (float)(A.y * r);
            A.z = (float)(A.z * r);
        }
        uint32_t red = ToByte(Clamp(A.x));
        uint32_t green = ToByte(Clamp(A.y));
        uint32_t blue = ToByte(Clamp(A.z));
        out[i] = red << 16 | green << 8 | blue;
    }
}

void OracleGenerateTexture(Pixel* out) {
    OracleSynthesize(OracleDrawParameters(), out);
}

bool SameParameters(const TextureParameters& a, const TextureParameters& b) {
    if (a.offset != b.offset || a.normalize != b.normalize || a.metric != b.metric) {
        return false;
    }
    return std::memcmp(a.points, b.points, sizeof a.points) == 0 &&
           std::memcmp(a.colours, b.colours, sizeof a.colours) == 0;
}

}  // namespace brindle::oracle
