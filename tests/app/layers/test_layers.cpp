// The direction of the sources: a layer includes only itself and the layers below it, logic
// includes no screen, and no two folders of one layer include each other in a circle.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace {

const QString kSrc = QStringLiteral(PEL_SOURCE_DIR "/src/");

// Lower first; books, statements and migration stand side by side above the engine.
const QList<std::pair<QString, int>> kLayers = {
    {"platform/text", 0}, {"platform/ui", 1}, {"platform/db", 2},  {"platform/sheet", 3},
    {"platform/shell", 4}, {"platform/report", 5}, {"controls", 6}, {"core", 7},
    {"masters", 8},       {"journal", 9},     {"engine", 10},       {"books", 11},
    {"statements", 11},   {"migration", 11},  {"app", 12},
};

// The layer folder a path (relative to src/) lies in; empty when none.
QString layerOf(const QString& path) {
    for (const auto& [l, rank] : kLayers)
        if (path.startsWith(l + '/')) return l;
    return {};
}
int rankOf(const QString& layer) {
    for (const auto& [l, rank] : kLayers)
        if (l == layer) return rank;
    return -1;
}

// Screens: files under a folder named ui inside a layer, and the widget side of the platform.
bool isScreen(const QString& path) {
    const QString layer = layerOf(path);
    if (layer == QLatin1String("controls") || layer == QLatin1String("app")) return true;
    if (layer == QLatin1String("platform/ui"))
        return !path.endsWith(QLatin1String("/Message.h")) && !path.endsWith(QLatin1String("/Prompt.h")) &&
               !path.endsWith(QLatin1String("/ScriptedPrompt.h")) &&
               !path.endsWith(QLatin1String("/Prompt.cpp")) && !path.endsWith(QLatin1String("/ScriptedPrompt.cpp"));
    return path.mid(layer.size()).contains(QLatin1String("/ui/"));
}

// The folder of a layer a path belongs to (its first folder below the layer; a ui folder below it
// counts with it); empty for files directly in the layer.
QString folderOf(const QString& path, const QString& layer) {
    const QStringList parts = path.mid(layer.size() + 1).split('/');
    return parts.size() > 1 ? parts.front() : QString();
}

struct Include {
    QString from, to;
};

std::vector<Include> includes() {
    static const QRegularExpression re(QStringLiteral("^\\s*#include \"([^\"]+)\""),
                                       QRegularExpression::MultilineOption);
    std::vector<Include> out;
    QDirIterator it(kSrc, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next().mid(kSrc.size());
        QFile f(kSrc + path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (auto m = re.globalMatch(QString::fromUtf8(f.readAll())); m.hasNext();) {
            const QString to = m.next().captured(1);
            if (!layerOf(to).isEmpty()) out.push_back({path, to});
        }
    }
    return out;
}

}  // namespace

TEST(Layers, IncludesPointDownwardsAndLogicIncludesNoScreen) {
    const auto all = includes();
    ASSERT_GT(all.size(), 100u);
    for (const Include& i : all) {
        const QString from = layerOf(i.from), to = layerOf(i.to);
        EXPECT_LE(rankOf(to), rankOf(from)) << i.from.toStdString() << " includes " << i.to.toStdString();
        if (!isScreen(i.from)) {
            EXPECT_FALSE(isScreen(i.to)) << "logic " << i.from.toStdString() << " includes the screen "
                                         << i.to.toStdString();
        }
    }
}

TEST(Layers, NoTwoFoldersOfALayerIncludeEachOtherInACircle) {
    // Folder graph per layer: "core/startup" -> "core/dm" …
    QHash<QString, QSet<QString>> edges;
    for (const Include& i : includes()) {
        const QString layer = layerOf(i.from);
        if (layerOf(i.to) != layer) continue;
        const QString a = folderOf(i.from, layer), b = folderOf(i.to, layer);
        if (a.isEmpty() || b.isEmpty() || a == b) continue;
        edges[layer + '/' + a].insert(layer + '/' + b);
    }
    // Depth-first search; a folder met again while still on the path closes a circle.
    QHash<QString, int> state;  // 1 on the path, 2 done
    QStringList path;
    std::function<void(const QString&)> visit = [&](const QString& n) {
        state[n] = 1;
        path << n;
        for (const QString& m : edges.value(n)) {
            if (state.value(m) == 1)
                ADD_FAILURE() << "circle: " << path.mid(path.indexOf(m)).join(" -> ").toStdString() << " -> "
                              << m.toStdString();
            else if (state.value(m) == 0)
                visit(m);
        }
        path.removeLast();
        state[n] = 2;
    };
    for (auto it = edges.cbegin(); it != edges.cend(); ++it)
        if (state.value(it.key()) == 0) visit(it.key());
}
