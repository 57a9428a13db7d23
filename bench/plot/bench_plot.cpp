// Draws typical report bar charts and prints the time per chart.
//   bench-plot [count] [output folder]
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plot/figure.hpp"

namespace plot = corvane::plot;

namespace {

// A ranked chart of ten units: 6.4 inches wide, 200 dpi, full figure.
struct Chart {
    // Held by pointer, so a Chart can be returned and moved while the figure stays at one address.
    std::unique_ptr<plot::Figure> figure;
    plot::SaveOptions save;
};

// The seed fixes all the values, so the same seed draws the same chart whichever output is being
// timed.
Chart ranked_chart(int seed) {
    plot::Style st;
    st.font_size = 7;
    st.spines = {true, false, true, false};
    const int n = 10;
    // Ten units give 10 * 0.16 + 0.8 = 2.4 inches, which at 200 dpi makes the 1280x480 image named
    // in main. The floor of 1.5 inches would take effect only at four units or fewer.
    auto figure = std::make_unique<plot::Figure>(6.4, std::max(1.5, n * 0.16 + 0.8), st);
    plot::Figure& fig = *figure;
    plot::Axes& ax = fig.axes();
    std::vector<double> pos, vals;
    std::vector<std::string> fills, edges, names;
    for (int k = 0; k < n; ++k) {
        // Positions run downwards from 9 to 0, so on an upward axis the first unit is the top bar.
        // The vectors filled here are parallel: index k is the same unit in each.
        pos.push_back(n - 1 - k);
        // Values stay between 2.0 and 19.9. With seed 0, unit 0 gets 2.0 (red), unit 3 gets 5.9
        // (yellow) and unit 7 gets 11.1 (green).
        double v = 2.0 + ((seed * 7 + k * 13) % 180) / 10.0;
        vals.push_back(v);
        bool red = v < 5, green = v >= 10;
        fills.push_back(red ? "#FCA5A5" : green ? "#BBF7D0" : "#FDE68A");
        edges.push_back(red ? "#DC2626" : green ? "#16A34A" : "#CA8A04");
        names.push_back("Formation sanitaire n° " + std::to_string(k + 1));
    }
    ax.barh(pos, vals, {.thickness = 0.7, .colours = fills, .edge_colours = edges, .edge_width = 0.7});
    double top = 20;
    for (int k = 0; k < n; ++k) {
        char t[32];
        std::snprintf(t, sizeof t, "%.1f", vals[k]);
        // Starts the label 0.2 to the right of the bar's end, which is 1% of the scale's top.
        ax.text(vals[k] + 0.01 * top, pos[k], t, {.size = 6, .va = plot::VAlign::Center});
    }
    for (double x : {5.0, 15.0}) ax.axvline(x, {.colour = "#6B7280", .width = 0.7, .dash = plot::Dash::Dashed});
    ax.set_yticks(pos, names);
    // The axis runs to 22, beyond the largest value of 19.9, which leaves room for that bar's
    // label.
    ax.set_xlim(0, 1.1 * top);
    ax.set_xlabel("Taux de césarienne (%)");
    ax.legend({.loc = plot::LegendLoc::LowerCenter, .bbox_to_anchor = std::pair{0.5, 1.0}, .font_size = 6, .ncol = 3,
               .frame = false,
               .entries = {{.label = "Rouge", .fill = "#FCA5A5", .edge = "#DC2626"},
                           {.label = "Jaune", .fill = "#FDE68A", .edge = "#CA8A04"},
                           {.label = "Vert", .fill = "#BBF7D0", .edge = "#16A34A"}}});
    fig.tight_layout();
    // The move hands over ownership only; fig and ax refer to the object on the heap and aren't
    // used after this.
    return {std::move(figure), {.dpi = 200}};
}

// A column chart of twelve areas with a target line, cropped, 150 dpi.
Chart column_chart(int seed) {
    plot::Style st;
    st.font_size = 9;
    st.grid = true;
    st.grid_colour = "#e1e0d9";
    st.grid_width = 0.6;
    st.dpi = 150;
    auto figure = std::make_unique<plot::Figure>(6.6, 3.0, st);
    plot::Axes& ax = figure->axes();
    std::vector<double> x, v;
    std::vector<std::string> labels;
    for (int i = 0; i < 12; ++i) {
        x.push_back(i);
        // Values lie between 40 and 109, such as 40 + 85 % 70 = 55 for the sixth column with seed
        // 0. The highest label then sits at 111, within the axis limit of 130.
        v.push_back(40 + (seed * 11 + i * 17) % 70);
        labels.push_back("Aire " + std::to_string(i + 1));
    }
    ax.bar(x, v, {.thickness = 0.58, .colour = "#008300"});
    ax.axhline(90, {.colour = "#52514e", .width = 1.2, .dash = plot::Dash::Dashed, .zorder = 3});
    for (int i = 0; i < 12; ++i) {
        char t[32];
        std::snprintf(t, sizeof t, "%.1f%%", v[i]);
        ax.text(i, v[i] + 2, t, {.size = 8, .ha = plot::HAlign::Center});
    }
    ax.set_xticks(x, labels);
    ax.xaxis().set_tick_label_style({.size = 8, .rotation = 30, .ha = plot::HAlign::Right});
    ax.set_ylim(0, 130);
    ax.set_ylabel("couverture %");
    // The style turned the grid on; this takes away the lines of the x axis, leaving those of the
    // y axis.
    ax.xaxis().set_grid(false);
    ax.set_title("Couverture vaccinale par aire de santé", {.loc = plot::TitleLoc::Left, .size = 10, .pad = 8});
    ax.set_spine_visible(plot::Spine::Top, false);
    ax.set_spine_visible(plot::Spine::Right, false);
    ax.set_axisbelow(plot::AxisBelow::Yes);
    // Cropping makes the image size depend on what is drawn, unlike the ranked chart, which keeps
    // its full figure.
    return {std::move(figure), {.dpi = 150, .tight = true, .pad_inches = 0.1}};
}

}  // namespace

int main(int argc, char** argv) {
    // std::atoi gives 0 for text that isn't a number, so such input falls back to 100, as zero and
    // negative counts do.
    int count = argc > 1 ? std::atoi(argv[1]) : 100;
    if (count < 1) count = 100;
    std::filesystem::path dir = argc > 2 ? std::filesystem::path(argv[2])
                                         : std::filesystem::temp_directory_path() / "corvane-bench-plot";
    std::filesystem::create_directories(dir);
    // Font loading happens once per process.
    { Chart warm = ranked_chart(0); warm.figure->save_png(dir / "warm-up.png", warm.save); }
    using clock = std::chrono::steady_clock;
    // Each chart type is timed twice, once saved to a file and once rendered in memory, so the gap
    // between the two rows shows the cost of writing files.
    struct Kind {
        const char* name;
        Chart (*build)(int);
        bool to_file;
    } kinds[] = {{"ranked bars 1280x480 @200dpi", ranked_chart, true},
                 {"  the same, PNG bytes only", ranked_chart, false},
                 {"columns, cropped @150dpi", column_chart, true},
                 {"  the same, PNG bytes only", column_chart, false}};
    std::size_t bytes = 0;
    for (const Kind& kind : kinds) {
        auto start = clock::now();
        std::clock_t cpu_start = std::clock();
        for (int i = 0; i < count; ++i) {
            // Building the chart is part of the timed work, and the seeds 0 to count - 1 are the
            // same for each kind.
            Chart chart = kind.build(i);
            // Only ten file names are used, so chart 10 overwrites chart 0, and the column charts
            // later replace the ranked ones. The folder doesn't grow with count.
            if (kind.to_file) chart.figure->save_png(dir / ("chart" + std::to_string(i % 10) + ".png"), chart.save);
            else bytes += chart.figure->render_png(chart.save).size();
        }
        double ms = std::chrono::duration<double, std::milli>(clock::now() - start).count();
        // Processor time is summed over threads, so it can exceed the wall time per chart if the
        // rendering runs in parallel.
        double cpu_ms = 1000.0 * double(std::clock() - cpu_start) / CLOCKS_PER_SEC;
        std::printf("%-32s %d charts  %.1f ms total  %.2f ms per chart  (%.2f ms CPU, all threads)\n", kind.name,
                    count, ms, ms / count, cpu_ms / count);
    }
    // Using the byte total keeps the in-memory results from being unused, and gives exit status 1
    // if those renderings produced nothing.
    return bytes > 0 ? 0 : 1;
}
