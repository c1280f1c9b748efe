/*
 * Remuxes a clip packet by packet with libavformat, without decoding it. Output streams are made
 * in input order, so a packet's stream index fits both files. The side data goes on before the
 * header is written, because that is when the muxer stores it. The ok flag carries the first
 * failure past the remaining steps to the shared cleanup.
 */
#include "SphericalClip.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/spherical.h>
}

#include <cstdint>

namespace localtest {

bool WriteSphericalCopy(const std::string& input, const std::string& output, double share) {
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, input.c_str(), nullptr, nullptr) < 0) return false;
    AVFormatContext* out = nullptr;
    bool ok = avformat_find_stream_info(in, nullptr) >= 0 &&
              avformat_alloc_output_context2(&out, nullptr, nullptr, output.c_str()) >= 0 && out;
    for (unsigned i = 0; ok && i < in->nb_streams; ++i) {
        AVStream* s = avformat_new_stream(out, nullptr);
        ok = s && avcodec_parameters_copy(s->codecpar, in->streams[i]->codecpar) >= 0;
        if (!ok) break;
        // Zero lets the output muxer choose a tag; the input container's tag may not be valid
        // there.
        s->codecpar->codec_tag = 0;
        s->time_base = in->streams[i]->time_base;
        if (in->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
        size_t size = 0;
        AVSphericalMapping* map = av_spherical_alloc(&size);
        if (!map) {
            ok = false;
            break;
        }
        map->projection = AV_SPHERICAL_EQUIRECTANGULAR;
        // The part cut from each side, as a 32-bit fraction of the width: share 0.5 gives a
        // quarter, 1073741823, and share 1 gives 0.
        const auto cut = static_cast<uint32_t>((1.0 - share) / 2.0 * 4294967295.0);
        map->bound_left = map->bound_right = cut;
        if (cut) map->projection = AV_SPHERICAL_EQUIRECTANGULAR_TILE;
        ok = av_stream_add_side_data(s, AV_PKT_DATA_SPHERICAL, reinterpret_cast<uint8_t*>(map), size) >= 0;
        // Once added, the mapping belongs to the stream; only after a failure is it still ours to
        // free.
        if (!ok) av_free(map);
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "strict", "unofficial", 0);  // mp4 writes sv3d only then
    ok = ok && avio_open(&out->pb, output.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, &options) >= 0;
    av_dict_free(&options);
    AVPacket* pkt = av_packet_alloc();
    while (ok && pkt && av_read_frame(in, pkt) >= 0) {
        AVStream* from = in->streams[pkt->stream_index];
        AVStream* to = out->streams[pkt->stream_index];
        // Writing the header may change the output stream's time base.
        av_packet_rescale_ts(pkt, from->time_base, to->time_base);
        pkt->pos = -1;
        ok = av_interleaved_write_frame(out, pkt) >= 0;
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    if (ok) ok = av_write_trailer(out) >= 0;
    if (out && out->pb) avio_closep(&out->pb);
    avformat_free_context(out);
    avformat_close_input(&in);
    return ok;
}

}  // namespace localtest
