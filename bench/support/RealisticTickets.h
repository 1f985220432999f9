#pragma once

// Ticket lists that look like one person's real list, for the benchmarks that compare with a
// floor: 150 cities written in Cyrillic whose use falls off as in real travel (a few cities in
// most tickets, a long tail of the rest), twenty airlines and five classes, equally skewed, and
// numbers and departure times that never repeat. The same count gives the same list.
//
//     std::vector<RealisticTicket> tickets = RealisticTickets(1'000'000);
//
// Texts are Windows-1251 bytes, as the ticket file and the store hold them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

struct RealisticTicket {
    double Departure;
    std::string From;
    std::string To;
    std::int32_t Number;
    std::int32_t Company;
    std::int32_t Class;
};

namespace realistic {

// The most used first.
inline constexpr std::string_view Cities[] = {
    "Москва",
    "Санкт-Петербург",
    "Сочи",
    "Новосибирск",
    "Екатеринбург",
    "Казань",
    "Краснодар",
    "Калининград",
    "Минеральные Воды",
    "Самара",
    "Уфа",
    "Ростов-на-Дону",
    "Красноярск",
    "Владивосток",
    "Иркутск",
    "Хабаровск",
    "Тюмень",
    "Пермь",
    "Омск",
    "Челябинск",
    "Волгоград",
    "Нижний Новгород",
    "Махачкала",
    "Анапа",
    "Симферополь",
    "Сургут",
    "Мурманск",
    "Якутск",
    "Архангельск",
    "Южно-Сахалинск",
    "Петропавловск-Камчатский",
    "Магадан",
    "Норильск",
    "Томск",
    "Барнаул",
    "Кемерово",
    "Новокузнецк",
    "Оренбург",
    "Саратов",
    "Воронеж",
    "Белгород",
    "Курск",
    "Липецк",
    "Тамбов",
    "Пенза",
    "Ульяновск",
    "Чебоксары",
    "Йошкар-Ола",
    "Ижевск",
    "Киров",
    "Сыктывкар",
    "Ухта",
    "Воркута",
    "Нарьян-Мар",
    "Салехард",
    "Новый Уренгой",
    "Ноябрьск",
    "Нижневартовск",
    "Ханты-Мансийск",
    "Когалым",
    "Нефтеюганск",
    "Надым",
    "Абакан",
    "Кызыл",
    "Горно-Алтайск",
    "Улан-Удэ",
    "Чита",
    "Благовещенск",
    "Биробиджан",
    "Комсомольск-на-Амуре",
    "Анадырь",
    "Певек",
    "Мирный",
    "Нерюнгри",
    "Братск",
    "Усть-Илимск",
    "Бодайбо",
    "Ставрополь",
    "Нальчик",
    "Владикавказ",
    "Грозный",
    "Магас",
    "Элиста",
    "Астрахань",
    "Геленджик",
    "Севастополь",
    "Псков",
    "Великий Новгород",
    "Петрозаводск",
    "Вологда",
    "Череповец",
    "Ярославль",
    "Кострома",
    "Иваново",
    "Владимир",
    "Тверь",
    "Смоленск",
    "Брянск",
    "Калуга",
    "Тула",
    "Рязань",
    "Орёл",
    "Саранск",
    "Набережные Челны",
    "Нижнекамск",
    "Бугульма",
    "Орск",
    "Магнитогорск",
    "Курган",
    "Тобольск",
    "Ереван",
    "Тбилиси",
    "Баку",
    "Ташкент",
    "Самарканд",
    "Бухара",
    "Алматы",
    "Астана",
    "Шымкент",
    "Бишкек",
    "Ош",
    "Душанбе",
    "Худжанд",
    "Минск",
    "Стамбул",
    "Анталья",
    "Дубай",
    "Абу-Даби",
    "Доха",
    "Каир",
    "Хургада",
    "Шарм-эль-Шейх",
    "Пекин",
    "Шанхай",
    "Гуанчжоу",
    "Харбин",
    "Бангкок",
    "Пхукет",
    "Дели",
    "Гоа",
    "Коломбо",
    "Мале",
    "Ханой",
    "Нячанг",
    "Тегеран",
    "Белград",
    "Будапешт",
    "Париж",
    "Рим",
    "Барселона",
};
static_assert(std::size(Cities) == 150);

// Windows-1251 of a text of Cyrillic letters, Latin letters, blanks and hyphens given in UTF-8.
inline std::string Cp1251(std::string_view utf8) {
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            bytes += static_cast<char>(lead);
            continue;
        }
        const unsigned code =
            ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
        if (code == 0x401)
            bytes += '\xA8'; // Ё
        else if (code == 0x451)
            bytes += '\xB8'; // ё
        else
            bytes += static_cast<char>(0xC0 + (code - 0x410)); // А..я
    }
    return bytes;
}

// Index 0 to n-1, index k drawn in proportion to 1 / (k + 1).
class Skewed {
public:
    explicit Skewed(std::size_t n) {
        double total = 0;
        for (std::size_t k = 0; k < n; ++k)
            Weights.push_back(total += 1.0 / static_cast<double>(k + 1));
    }
    std::size_t operator()(std::mt19937_64& random) const {
        const double at = std::uniform_real_distribution<double>(0, Weights.back())(random);
        std::size_t low = 0;
        std::size_t high = Weights.size() - 1;
        while (low < high) {
            const std::size_t middle = (low + high) / 2;
            if (Weights[middle] < at)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

private:
    std::vector<double> Weights;
};

} // namespace realistic

// `count` tickets (at most 1 000 000 numbers are unique; beyond that the departure alone is):
// departures spread over 2016 to 2026 to the millisecond, one millisecond apart at least.
inline std::vector<RealisticTicket> RealisticTickets(int count) {
    using namespace realistic;
    std::mt19937_64 random(static_cast<std::uint64_t>(count));
    std::vector<std::string> cities;
    for (const std::string_view city : Cities)
        cities.push_back(Cp1251(city));
    const Skewed city(cities.size());
    const Skewed company(20);
    const Skewed cabin(5);
    // Numbers 1..1000000 in a shuffled order, so that none repeats.
    std::vector<std::int32_t> numbers(1'000'000);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = static_cast<std::int32_t>(i + 1);
    std::shuffle(numbers.begin(), numbers.end(), random);
    constexpr double Start = 42370.0; // 1 January 2016
    constexpr double MillisecondsInRange = 3650.0 * 86'400'000;
    const double step = std::floor(MillisecondsInRange / std::max(count, 1));
    std::vector<RealisticTicket> tickets;
    tickets.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::size_t from = city(random);
        std::size_t to = city(random);
        if (to == from)
            to = (to + 1) % cities.size();
        const double milliseconds =
            static_cast<double>(i) * step +
            static_cast<double>(random() % static_cast<std::uint64_t>(std::max(step, 1.0)));
        tickets.push_back({Start + milliseconds / 86'400'000.0, cities[from], cities[to],
                           numbers[static_cast<std::size_t>(i) % numbers.size()],
                           static_cast<std::int32_t>(company(random)),
                           static_cast<std::int32_t>(cabin(random))});
    }
    return tickets;
}
