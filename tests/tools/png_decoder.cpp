#include "tests/tools/png_decoder.h"

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <wincodec.h>
// clang-format on
#include <cstdio>
#else
#include <png.h>
#endif

namespace brindle::exporter::testing_support {

#ifndef _WIN32

DecodedPng DecodePng(const std::vector<uint8_t>& file) {
    DecodedPng decoded;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        decoded.error = image.message;
        return decoded;
    }
    decoded.rgb8 = image.format == PNG_FORMAT_RGB;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        decoded.error = image.message;
        return decoded;
    }
    decoded.width = image.width;
    decoded.height = image.height;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        decoded.pixels.push_back(Pixel{rgb[i]} << 16 | Pixel{rgb[i + 1]} << 8 | rgb[i + 2]);
    return decoded;
}

#else

namespace {

// Releases a COM interface when the decode is done with it.
template <typename T>
struct ComRef {
    T* p = nullptr;
    ~ComRef() {
        if (p != nullptr)
            p->Release();
    }
};

}  // namespace

DecodedPng DecodePng(const std::vector<uint8_t>& file) {
    DecodedPng decoded;
    const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    auto fail = [&](const char* step, HRESULT hr) {
        char text[96];
        std::snprintf(text, sizeof text, "%s failed: 0x%08lx", step,
                      static_cast<unsigned long>(hr));
        decoded.error = text;
    };
    {
        ComRef<IWICImagingFactory> factory;
        ComRef<IWICStream> stream;
        ComRef<IWICBitmapDecoder> decoder;
        ComRef<IWICBitmapFrameDecode> frame;
        ComRef<IWICBitmapSource> converted;
        HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(&factory.p));
        if (FAILED(hr)) {
            fail("CoCreateInstance(WICImagingFactory)", hr);
        } else if (FAILED(hr = factory.p->CreateStream(&stream.p)) ||
                   FAILED(hr = stream.p->InitializeFromMemory(const_cast<BYTE*>(file.data()),
                                                              static_cast<DWORD>(file.size())))) {
            fail("stream", hr);
        } else if (FAILED(hr = factory.p->CreateDecoderFromStream(
                              stream.p, nullptr, WICDecodeMetadataCacheOnDemand, &decoder.p)) ||
                   FAILED(hr = decoder.p->GetFrame(0, &frame.p))) {
            fail("decoder", hr);
        } else {
            WICPixelFormatGUID format;
            UINT width = 0, height = 0;
            frame.p->GetPixelFormat(&format);
            frame.p->GetSize(&width, &height);
            decoded.rgb8 = IsEqualGUID(format, GUID_WICPixelFormat24bppBGR);
            if (FAILED(hr = WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame.p,
                                                   &converted.p))) {
                fail("WICConvertBitmapSource", hr);
            } else {
                decoded.pixels.resize(size_t{width} * height);
                hr = converted.p->CopyPixels(nullptr, width * 4,
                                             static_cast<UINT>(decoded.pixels.size() * 4),
                                             reinterpret_cast<BYTE*>(decoded.pixels.data()));
                if (FAILED(hr)) {
                    fail("CopyPixels", hr);
                    decoded.pixels.clear();
                }
                for (Pixel& p : decoded.pixels)
                    p &= 0x00FFFFFF;  // the fourth byte of 32bppBGR is unspecified
                decoded.width = width;
                decoded.height = height;
            }
        }
    }
    if (SUCCEEDED(init))
        CoUninitialize();
    return decoded;
}

#endif

}  // namespace brindle::exporter::testing_support
